/*
 * Drives the Request form with simulated keys, clicks and list picks to check how its parameter
 * views limit and store start addresses, quantities, single-write values and the coil and register
 * matrices. Each test seeds a Request through RequestFormStore and shows it with ShownRequestForm.
 * It then compares what the fields display with what the Request holds. The expected limits follow
 * RequestParameterLimits: a start field's maximum is 65536 minus the quantity, and a quantity's
 * maximum is what the start leaves. Some tests also follow focus order and accessible names
 * through Qt's accessibility interfaces.
 */
#include "editors/RequestParameterLimits.h"
#include "editors/RequestRangeView.h"
#include "editors/RequestWriteSingleCoilView.h"
#include "editors/RequestWriteSingleRegisterView.h"
#include "editors/ToggleMatrixView.h"
#include "editors/ValueMatrixView.h"
#include "fields/AccessibleValue.h"

#include "RequestFormTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>

#include <cstring>
#include <vector>

using DBSchemaV1::DBModelRequest;

namespace {

// Gives each test its own seeded store; watcher exists only to scope the connection made by
// watchStarts.
class RequestParameterViewsTest : public ::testing::Test {
protected:
    // Records every start address the Request is given, in `starts`.
    void watchStarts(DBModelRequest* request) {
        // With watcher as the context object, the lambda is disconnected when the fixture is
        // destroyed, so it cannot write into a freed `starts`. Property names arrive as C strings,
        // hence strcmp rather than a pointer comparison.
        QObject::connect(request, &DBModelRequest::propertyChanged, &watcher,
                         [this, request](const char* property) {
                             if (std::strcmp(property, "modBusStartAddress") == 0) {
                                 starts.push_back(request->modBusStartAddress());
                             }
                         });
    }

    // A Write Multiple Registers Request of the most registers, from 0x0010.
    DBModelRequest* largestRegisterWrite() {
        // Uses Function code 16 with 123 registers from 0x0010, so the last register is 0x0010 +
        // 122 = 0x008A.
        return store.request(16, [](DBModelRequest& r) {
            r.setModBusRegisterStartAddress(0x0010);
            r.setModBusRegisterQuantity(123);
        });
    }

    RequestFormStore store;
    QObject watcher;
    std::vector<std::uint16_t> starts;
};

TEST_F(RequestParameterViewsTest, TheStartTakesOnlyWhatLeavesRoomForTheQuantity) {
    auto* request = store.request(1, [](DBModelRequest& r) { r.setModBusCoilQuantity(2000); });
    watchStarts(request);
    ShownRequestForm shown(store.context(), *request);
    HexadecimalTextField* start = shown.startField();
    ASSERT_NE(start, nullptr);
    // With 2000 coils the start may go up to 65536 - 2000 = 0xF830.
    EXPECT_EQ(start->maximumValue(), 0xF830);

    start->setFocus();
    clearField(start);
    // Each keystroke whose text stays within the maximum is written at once, so 0xF, 0xF8 and
    // 0xF83 are stored. 0xF831 is one past 0xF830, so it is refused and the field is marked
    // invalid.
    QTest::keyClicks(start, "F831");
    EXPECT_EQ(starts, (std::vector<std::uint16_t>{0xF, 0xF8, 0xF83}));
    EXPECT_TRUE(start->isInvalid());
    EXPECT_EQ(request->modBusStartAddress(), 0xF83);

    // A smaller quantity set elsewhere makes room: the text reads at once,
    // and is written when the user types on or leaves the field.
    request->setModBusCoilQuantity(1000);
    EXPECT_EQ(start->maximumValue(), 65536 - 1000);
    EXPECT_FALSE(start->isInvalid());
    EXPECT_EQ(request->modBusStartAddress(), 0xF83);
    // Putting 2000 back restores the 0xF830 maximum, so the final typing is checked against it
    // again.
    request->setModBusCoilQuantity(2000);

    typeAndReturn(start, "F830");
    EXPECT_EQ(request->modBusStartAddress(), 0xF830);
    EXPECT_FALSE(start->isInvalid());
    // The stored value comes back in the field's own form, upper case with the 0x prefix.
    EXPECT_EQ(start->text(), "0xF830");
}

TEST_F(RequestParameterViewsTest, AQuantityOfOneReachesTheLastAddress) {
    auto* request = store.request(1);
    ShownRequestForm shown(store.context(), *request);
    typeAndReturn(shown.startField(), "FFFF");
    EXPECT_EQ(request->modBusStartAddress(), 0xFFFF);
    // At start 0xFFFF only 65536 - 65535 = 1 item fits, so the quantity field allows at most 1.
    EXPECT_EQ(shown.quantityField()->maximum(), 1);
}

struct QuantityCase {
    const char* name;
    std::uint8_t code;
    std::uint16_t start;
    const char* refused;
    const char* stored;
};

// gtest uses this to print a parameter, so a failing case is reported by its name.
void PrintTo(const QuantityCase& c, std::ostream* out) {
    *out << c.name;
}

class QuantityLimitTest : public RequestParameterViewsTest,
                          public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(QuantityLimitTest, RefusesAQuantityPastTheLimit) {
    const QuantityCase& c = GetParam();
    // The form reads one of the two start addresses depending on the code, so both are set to the
    // same value.
    auto* request = store.request(c.code, [&c](DBModelRequest& r) {
        r.setModBusStartAddress(c.start);
        r.setModBusRegisterStartAddress(c.start);
    });
    ShownRequestForm shown(store.context(), *request);
    // Codes 1 and 2 keep their count in the coil quantity, higher codes in the register quantity.
    const auto quantity = [&] {
        return c.code <= 2 ? request->modBusCoilQuantity() : request->modBusRegisterQuantity();
    };

    typeAndReturn(shown.quantityField(), QString::fromLatin1(c.refused));
    // A text one past the limit is not stored: the quantity stays at 1 and the field shows that
    // again.
    EXPECT_EQ(quantity(), 1);
    EXPECT_EQ(shown.quantityField()->text(), "1");

    typeAndReturn(shown.quantityField(), QString::fromLatin1(c.stored));
    EXPECT_EQ(quantity(), QString::fromLatin1(c.stored).toUInt());
    // The start field now leaves room for the new quantity.
    EXPECT_EQ(shown.startField()->maximumValue(),
              RequestParameterLimits::maxStartAddress(quantity()));
}

// Each refused text is one above its limit: 65536 - 65000 = 536 coils, 65536 - 0xFF90 = 112
// registers, and 125 and 2000 where the start leaves more room than the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuantityLimitTest,
    ::testing::Values(QuantityCase{"coils near the end", 1, 65000, "537", "536"},
                      QuantityCase{"registers near the end", 3, 0xFF90, "113", "112"},
                      QuantityCase{"registers maximum", 3, 0, "126", "125"},
                      QuantityCase{"inputs maximum", 2, 0, "2001", "2000"}));

TEST_F(RequestParameterViewsTest, RefusedQuantityTextLeavesTheRequestAlone) {
    auto* request = store.request(1, [](DBModelRequest& r) { r.setModBusCoilQuantity(8); });
    ShownRequestForm shown(store.context(), *request);
    // Letters, zero, a fraction, an empty text and a negative number are all refused, and each
    // time the field shows the stored 8 again.
    for (const char* text : {"abc", "0", "1.5", "", "-3"}) {
        typeAndReturn(shown.quantityField(), QString::fromLatin1(text));
        EXPECT_EQ(request->modBusCoilQuantity(), 8) << text;
        EXPECT_EQ(shown.quantityField()->text(), "8") << text;
    }
    // Leaving the field takes a good text as Return does.
    shown.quantityField()->setFocus();
    clearField(shown.quantityField());
    QTest::keyClicks(shown.quantityField(), "12");
    // Moving focus to the start field takes it from the quantity field, and that commits the typed
    // 12; waitUntil polls for the commit instead of reading right after the focus change.
    shown.startField()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitUntil([&] { return request->modBusCoilQuantity() == 12; }));
}

TEST_F(RequestParameterViewsTest, ASmallerMaximumTakesEffectAtTheNextStartEdit) {
    struct Case {
        std::uint8_t from;
        std::uint8_t to;
        std::uint16_t quantity;
        std::uint16_t clamped;
    };
    // Going from code 1 to 15 keeps 2000 coils above the new cap of 1968, and going from code 4 to
    // 16 keeps 125 registers above 123. Picking the new Function leaves the quantity as it is;
    // only the start edit to 0x10 clamps it. After that the start may reach 65536 minus the
    // clamped quantity.
    for (const Case c : {Case{1, 15, 2000, 1968}, Case{4, 16, 125, 123}}) {
        auto* request = store.request(c.from, [&c](DBModelRequest& r) {
            r.setModBusCoilQuantity(c.quantity);
            r.setModBusRegisterQuantity(c.quantity);
        });
        const auto quantity = [&] {
            return c.from == 1 ? request->modBusCoilQuantity() : request->modBusRegisterQuantity();
        };
        ShownRequestForm shown(store.context(), *request);
        // pick opens the Function list and chooses the seeded Function's name, as a user would.
        pick(shown.form->functionPicker(), store.function(c.to)->name());
        EXPECT_EQ(quantity(), c.quantity) << int(c.to);

        typeAndReturn(shown.startField(), "10");
        EXPECT_EQ(quantity(), c.clamped) << int(c.to);
        EXPECT_EQ(shown.quantityField()->text(), QString::number(c.clamped));
        EXPECT_EQ(shown.startField()->maximumValue(), 65536 - c.clamped);
    }
}

// Coil Functions show the start address and coil quantity, register Functions the register start
// and register quantity. All seven values are separate properties, so switching Functions and back
// must leave each one as it was set.
TEST_F(RequestParameterViewsTest, ChangingTheFunctionChangesNoParameter) {
    auto* request = store.request(1, [](DBModelRequest& r) {
        r.setModBusStartAddress(0x0100);
        r.setModBusCoilQuantity(20);
        r.setModBusRegisterStartAddress(0x0200);
        r.setModBusRegisterQuantity(30);
        r.setModBusAddress(0x0300);
        r.setModBusRegisterAddress(0x0400);
        r.setModBusRegisterValue(0x0500);
    });
    ShownRequestForm shown(store.context(), *request);
    EXPECT_EQ(shown.startField()->text(), "0x0100");
    EXPECT_EQ(shown.control<QuantityField>("Coil quantity")->text(), "20");

    // Switching to a register Function shows the register start and quantity; it copies neither
    // coil value into them.
    pick(shown.form->functionPicker(), "Read Holding Registers");
    EXPECT_EQ(shown.startField()->text(), "0x0200");
    EXPECT_EQ(shown.control<QuantityField>("Register quantity")->text(), "30");
    pick(shown.form->functionPicker(), "Write Single Coil");
    pick(shown.form->functionPicker(), "Write Single Register");
    pick(shown.form->functionPicker(), "Read Coils");

    EXPECT_EQ(request->modBusStartAddress(), 0x0100);
    EXPECT_EQ(request->modBusCoilQuantity(), 20);
    EXPECT_EQ(request->modBusRegisterStartAddress(), 0x0200);
    EXPECT_EQ(request->modBusRegisterQuantity(), 30);
    EXPECT_EQ(request->modBusAddress(), 0x0300);
    EXPECT_EQ(request->modBusRegisterAddress(), 0x0400);
    EXPECT_EQ(request->modBusRegisterValue(), 0x0500);
}

// maxStartAddress(0) is 0xFFFF, so a stored start of 0xFFFF opens valid. The form shows a quantity
// of 0 and no cells, and it does not raise the quantity on opening.
TEST_F(RequestParameterViewsTest, AStoredQuantityOfZeroOpensWithEveryStartAllowed) {
    auto* request = store.request(15, [](DBModelRequest& r) {
        r.setModBusStartAddress(0xFFFF);
        r.setModBusCoilQuantity(0);
    });
    ShownRequestForm shown(store.context(), *request);
    EXPECT_EQ(shown.startField()->maximumValue(), 0xFFFF);
    EXPECT_FALSE(shown.startField()->isInvalid());
    EXPECT_EQ(shown.quantityField()->text(), "0");
    auto* view = qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toggleMatrix()->visibleCount(), 0);
    EXPECT_EQ(request->modBusCoilQuantity(), 0);
}

TEST_F(RequestParameterViewsTest, TheSingleWritesTakeAnyAddressAndValue) {
    auto* coil = store.request(5);
    {
        // The braces close this form before the register form is built, so only one form is shown
        // at a time.
        ShownRequestForm shown(store.context(), *coil);
        auto* address = shown.control<HexadecimalTextField>("Coil address");
        ASSERT_NE(address, nullptr);
        typeAndReturn(address, "FFFF");
        EXPECT_EQ(coil->modBusAddress(), 0xFFFF);
        // The field also publishes the parsed number, 65535, under AccessibleValue::valueProperty.
        EXPECT_EQ(address->property(AccessibleValue::valueProperty).toULongLong(), 65535u);
        auto* state = shown.control<QCheckBox>("Toggle Off/On");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->text(), "Off/On");
        state->click();
        // One click on the Off/On box sets the coil state to on.
        EXPECT_TRUE(coil->modBusCoilState());
    }
    auto* single = store.request(6);
    ShownRequestForm shown(store.context(), *single);
    auto* address = shown.control<HexadecimalTextField>("Register address");
    auto* value = shown.control<HexadecimalTextField>("Register value");
    ASSERT_NE(address, nullptr);
    ASSERT_NE(value, nullptr);
    typeAndReturn(address, "0");
    // Mixed-case input parses the same way, and the field shows it back in upper case with the 0x
    // prefix.
    typeAndReturn(value, "fFfF");
    EXPECT_EQ(single->modBusRegisterAddress(), 0);
    EXPECT_EQ(single->modBusRegisterValue(), 0xFFFF);
    EXPECT_EQ(value->text(), "0xFFFF");
    EXPECT_EQ(value->property(AccessibleValue::valueProperty).toULongLong(), 65535u);
}

// ---- the matrices in the form ---------------------------------------------

TEST_F(RequestParameterViewsTest, CoilCellsEditTheirAddressesOnly) {
    auto* request = store.request(15, [](DBModelRequest& r) {
        r.setModBusStartAddress(0x0100);
        r.setModBusCoilQuantity(3);
    });
    ShownRequestForm shown(store.context(), *request);
    auto* matrix =
        qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->toggleMatrix();
    ASSERT_EQ(matrix->visibleCount(), 3);
    // Start 0x0100 is element 256, so the three cells map to coil states 256, 257 and 258 and to
    // no others.
    for (int cell = 0; cell < 3; ++cell) {
        clickCell(matrix, cell);
    }
    const QList<bool>& states = request->modBusCoilStates();
    EXPECT_TRUE(states[256] && states[257] && states[258]);
    EXPECT_EQ(states.count(true), 3);
}

TEST_F(RequestParameterViewsTest, TheLargestCoilWriteShowsTheGridsCapacity) {
    auto* request = store.request(15, [](DBModelRequest& r) {
        r.setModBusCoilQuantity(1968);
        r.setModBusCoilStatesEntry(1500, true);
    });
    ShownRequestForm shown(store.context(), *request);
    auto* matrix =
        qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->toggleMatrix();
    // 1968 coils are more than the grid shows, so only 984 cells appear and the grid stops at its
    // 300 cap. The state at 1500, past the shown cells, stays set.
    EXPECT_EQ(matrix->visibleCount(), 984);
    EXPECT_EQ(matrix->gridHeight(), 300);
    EXPECT_EQ(matrix->sizeHint().height(), 300);
    EXPECT_TRUE(request->modBusCoilStates()[1500]);
}

TEST_F(RequestParameterViewsTest, ANewStartRebindsTheCells) {
    auto* request = store.request(15, [](DBModelRequest& r) { r.setModBusCoilQuantity(3); });
    ShownRequestForm shown(store.context(), *request);
    auto* matrix =
        qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->toggleMatrix();
    // After the start becomes 1, cell 0 is bound to element 1, so clicking it sets state 1 and
    // leaves state 0 off.
    typeAndReturn(shown.startField(), "1");
    EXPECT_EQ(matrix->model()->index(0, 0).data().toString(), "0x0001");
    clickCell(matrix, 0);
    EXPECT_FALSE(request->modBusCoilStates()[0]);
    EXPECT_TRUE(request->modBusCoilStates()[1]);
}

TEST_F(RequestParameterViewsTest, EveryRegisterOfTheLargestWriteIsEditable) {
    DBModelRequest* request = largestRegisterWrite();
    ShownRequestForm shown(store.context(), *request);
    ValueMatrixView* matrix =
        qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->valueMatrix();
    ASSERT_EQ(matrix->visibleCount(), 123);
    EXPECT_EQ(matrix->label(122)->text(), "0x008A");
    // ensureWidgetVisible scrolls the last field into view before typing into it.
    matrix->ensureWidgetVisible(matrix->field(122));
    typeAndReturn(matrix->field(122), "BEEF");
    EXPECT_EQ(request->modBusRegisterValues()[0x008A], 0xBEEF);
    // Each keystroke writes element 0x008A, and only that element ends as 0xBEEF, so no
    // neighbouring register was written.
    EXPECT_EQ(std::count(request->modBusRegisterValues().begin(),
                         request->modBusRegisterValues().end(), 0xBEEF),
              1);

    // A start edit re-binds the cells: cell 0 stands for the new start.
    typeAndReturn(shown.startField(), "8A");
    EXPECT_EQ(matrix->label(0)->text(), "0x008A");
    EXPECT_EQ(matrix->field(0)->text(), "0xBEEF");
}

// From the quantity, Tab goes straight to the first register, a field a
// screen reader names by its address, with no stop at the area around the
// cells; the cell is scrolled into view; Shift+Tab goes back.
TEST_F(RequestParameterViewsTest, TabGoesFromTheQuantityStraightToTheFirstRegister) {
    DBModelRequest* request = largestRegisterWrite();
    ShownRequestForm shown(store.context(), *request);
    ValueMatrixView* matrix =
        qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->valueMatrix();
    // Scrolled to the last rows, as after editing them.
    matrix->verticalScrollBar()->setValue(matrix->verticalScrollBar()->maximum());
    // Scrolling to the bottom first gives the later in-view check its meaning: the first cell is
    // out of view until focus scrolls it back.
    ASSERT_GT(matrix->verticalScrollBar()->value(), 0);
    QuantityField* quantity = shown.quantityField();
    quantity->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return quantity->hasFocus(); }));

    // The focused object is read through the window's accessibility tree, where a screen reader
    // finds it.
    const auto focused = [&] {
        return QAccessible::queryAccessibleInterface(&shown.window)->focusChild();
    };
    ASSERT_TRUE(typeKey(Qt::Key_Tab));
    QAccessibleInterface* cell = focused();
    ASSERT_NE(cell, nullptr);
    // Tab from the quantity lands on the first register's own field, an editable text named by its
    // address.
    EXPECT_EQ(cell->object(), matrix->field(0));
    EXPECT_EQ(cell->role(), QAccessible::EditableText);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("0x0010"));
    EXPECT_TRUE(cell->state().focused);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(matrix)->state().focusable)
        << "the area around the cells is no Tab stop";
    const QRect area = QAccessible::queryAccessibleInterface(matrix->viewport())->rect();
    EXPECT_TRUE(area.contains(cell->rect())) << "the focused cell is in view";

    // The next cell, then back to the quantity.
    ASSERT_TRUE(typeKey(Qt::Key_Tab));
    EXPECT_EQ(focused()->text(QAccessible::Name), QStringLiteral("0x0011"));
    // Two Shift+Tabs step back from 0x0011 to 0x0010 and then to the quantity field.
    ASSERT_TRUE(typeKey(Qt::Key_Backtab, Qt::ShiftModifier));
    ASSERT_TRUE(typeKey(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(focused()->object(), quantity);
    saveScreenshot(&shown.window, QStringLiteral("register-matrix-quantity-focused"));
}

} // namespace

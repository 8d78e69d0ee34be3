// The Macro editor: the form, the step list with its delays, and the sheet
// that adds steps, over a private store; the Macro it builds run by the real
// engine against the fake server.
#include "EditorTestSupport.h"
#include "MemberEditorTestSupport.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/TaskRunner.h"

#include "editors/AddRequestSheet.h"
#include "editors/DragHandle.h"
#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/MacroSheetRow.h"
#include "editors/MacroStepRow.h"
#include "editors/Macros.h"
#include "editors/NameColumn.h"
#include "editors/RecordRow.h"
#include "editors/RowButton.h"
#include "fields/DelayField.h"
#include "fields/GrowingTextEdit.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace DBSchemaV1;

namespace {

// Each test gets its own EditorStore. The form is held in a unique_ptr, so each call to edit()
// destroys the previous form before building the next one.
class MacroEditorTest : public ::testing::Test {
protected:
    // The editor of `macro`, shown as the manager window's detail column would.
    Macro& edit(DBModelMacro* macro) {
        form = std::make_unique<Macro>(store.context(), *macro);
        form->resize(640, 640);
        form->show();
        return *form;
    }
    MacroRequestManager& steps() { return *form->requestManager(); }
    // The sheet is created by the add button's click. Waiting for it to be exposed gives its rows
    // geometry, so later clicks find them.
    AddRequestSheet& openSheet() {
        steps().addRequestButton()->click();
        AddRequestSheet* sheet = steps().addRequestSheet();
        EXPECT_NE(sheet, nullptr);
        // Laid out, so that a click finds its row.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        return *sheet;
    }
    // The names of the sheet's rows, in order.
    static QStringList offered(const AddRequestSheet& sheet) {
        QStringList names;
        for (const auto* request : sheet.availableRequests()) {
            names.append(request->name());
        }
        return names;
    }
    static QStringList shownRows(const AddRequestSheet& sheet) {
        QStringList names;
        for (auto* row : sheet.rows()) {
            names.append(static_cast<MacroSheetRow*>(row)->nameColumn()->nameLabel()->text());
        }
        return names;
    }
    // Both this and numbers() follow sortedRequests, so the two lists line up step for step.
    QStringList stepNames() {
        QStringList names;
        for (const auto* step : steps().sortedRequests()) {
            names.append(step->request()->name());
        }
        return names;
    }
    std::vector<std::int64_t> numbers() {
        std::vector<std::int64_t> out;
        for (const auto* step : steps().sortedRequests()) {
            out.push_back(step->sequence());
        }
        return out;
    }

    EditorStore store;
    std::unique_ptr<Macro> form;
};

} // namespace

TEST_F(MacroEditorTest, TheFormEditsTheMacroInPlace) {
    auto* macro = store.macro(QStringLiteral("Start pump"));
    macro->setShortName(QStringLiteral("Start"));
    macro->setDescriptiveText(QStringLiteral("Opens the valve, then starts the pump"));
    Macro& editor = edit(macro);

    EXPECT_TRUE(editor.enableSwitch()->isChecked());
    EXPECT_EQ(editor.nameField()->toPlainText(), QStringLiteral("Start pump"));
    EXPECT_EQ(editor.buttonLabelField()->text(), QStringLiteral("Start"));
    EXPECT_EQ(editor.descriptionField()->toPlainText(),
              QStringLiteral("Opens the valve, then starts the pump"));

    struct Control {
        QWidget* widget;
        const char* name;
        const char* hint;
    };
    const Control controls[] = {
        {editor.enableSwitch(), "Toggle Enable/Disable", "Toggle to enable/disable this Macro"},
        {editor.nameField(), "Name", "Enter the name of this Macro"},
        {editor.buttonLabelField(), "label", "Enter the button label for this Macro"},
        {editor.descriptionField(), "Description", "Describe the purpose of this Macro"},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->accessibleName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.widget->accessibleDescription(), QString::fromLatin1(c.hint));
    }
    EXPECT_EQ(editor.nameField()->placeholderText(), QStringLiteral("Required"));
    EXPECT_EQ(editor.buttonLabelField()->placeholderText(), QStringLiteral("Required"));
    // The label field is drawn without a frame.
    EXPECT_FALSE(editor.buttonLabelField()->hasFrame());

    // Every keystroke goes into the record; an emptied name is stored empty.
    showAndFocus(*form, editor.nameField());
    editor.nameField()->selectAll();
    QTest::keyClicks(editor.nameField(), QStringLiteral("Stop"));
    EXPECT_EQ(macro->name(), QStringLiteral("Stop"));
    // An emptied name is stored as an empty string rather than refused or left at its old value.
    clearField(editor.nameField());
    EXPECT_EQ(macro->name(), QString());
    // Without selectAll the keystroke adds to the existing label, so "Start" becomes "Start!".
    QTest::keyClicks(editor.buttonLabelField(), QStringLiteral("!"));
    EXPECT_EQ(macro->shortName(), QStringLiteral("Start!"));
    editor.descriptionField()->selectAll();
    QTest::keyClicks(editor.descriptionField(), QStringLiteral("Two steps"));
    EXPECT_EQ(macro->descriptiveText(), QStringLiteral("Two steps"));
    QTest::mouseClick(editor.enableSwitch(), Qt::LeftButton);
    EXPECT_FALSE(macro->enabled());

    // A change made elsewhere shows at once.
    macro->setName(QStringLiteral("Renamed elsewhere"));
    // Changes made straight on the record, outside the form, must show in the form at once, with
    // no wait.
    macro->setEnabled(true);
    EXPECT_EQ(editor.nameField()->toPlainText(), QStringLiteral("Renamed elsewhere"));
    EXPECT_TRUE(editor.enableSwitch()->isChecked());
}

TEST_F(MacroEditorTest, StepsShowTheirRequestDeviceAndDelayDimmedWhileTheRequestIsDisabled) {
    auto* macro = store.macro(QStringLiteral("Sequence"));
    auto* open = store.request(QStringLiteral("Open valve"));
    auto* start = store.request(QStringLiteral("Start pump"));
    auto* alarm = store.request(QStringLiteral("Reset alarm"));
    // With no device the step's caption reads "No Device".
    alarm->setDevice(nullptr);
    store.step(macro, open, 0, 500);
    auto* disabledStep = store.step(macro, start, 1, 1500);
    store.step(macro, alarm, 2, 0);
    // The Request is disabled after its step exists. The row must then show the orange "Disabled"
    // label and draw its name at 0.45 opacity.
    start->setEnabled(false);
    edit(macro);

    ASSERT_EQ(steps().rows().size(), 3);
    EXPECT_FALSE(steps().isShowingEmptyText());
    const auto* enabledRow = steps().rowOf(steps().sortedRequests()[0]);
    const auto* disabledRow = steps().rowOf(disabledStep);
    const auto* noDeviceRow = steps().rowOf(steps().sortedRequests()[2]);

    EXPECT_EQ(enabledRow->nameColumn()->nameLabel()->text(), QStringLiteral("Open valve"));
    EXPECT_EQ(enabledRow->nameColumn()->captionLabel()->text(), QStringLiteral("PLC"));
    EXPECT_TRUE(enabledRow->nameColumn()->disabledLabel()->isHidden());
    EXPECT_EQ(enabledRow->nameOpacity(), 1.0);
    EXPECT_EQ(enabledRow->delayField()->text(), QStringLiteral("500"));

    EXPECT_FALSE(disabledRow->nameColumn()->disabledLabel()->isHidden());
    EXPECT_EQ(disabledRow->nameColumn()->disabledLabel()->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(disabledRow->nameColumn()->disabledLabel()->palette().color(QPalette::WindowText),
              NamedColours::orange());
    // The reduced opacity is compared as a double, while the enabled row's 1.0 is compared
    // exactly.
    EXPECT_DOUBLE_EQ(disabledRow->nameOpacity(), 0.45);
    EXPECT_EQ(disabledRow->delayField()->text(), QStringLiteral("1500"));

    EXPECT_EQ(noDeviceRow->nameColumn()->captionLabel()->text(), QStringLiteral("No Device"));
    EXPECT_EQ(Symbols::tagOf(noDeviceRow->removeButton()), QStringLiteral("xmark.circle"));
    EXPECT_EQ(noDeviceRow->removeButton()->toolTip(), QStringLiteral("Remove Request from Macro"));
    saveScreenshot(form.get(), "macro-editor");
    form->resize(460, 600);
    saveScreenshot(form.get(), "macro-editor-narrow");

    // Enabled elsewhere: the row is drawn fully opaque again.
    start->setEnabled(true);
    // The row follows the re-enabled Request after a delay, hence the wait before checking that it
    // is fully opaque again.
    EXPECT_TRUE(waitUntil([&] { return disabledRow->nameOpacity() == 1.0; }));
    EXPECT_TRUE(disabledRow->nameColumn()->disabledLabel()->isHidden());
}

// A new step takes the largest existing number plus one, or 0 when there are none. So {0, 2, 3}
// gives 4, not the count 3, and gaps are never filled.
TEST_F(MacroEditorTest, NewStepsGoAfterTheLargestNumberAndRemovalsRenumber) {
    struct Case {
        std::vector<std::int64_t> numbers;
        std::int64_t added;
    };
    const Case cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2, 3}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        // Each case builds a fresh Macro and a new form in the same store.
        auto* macro = store.macro(QStringLiteral("M"));
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            store.step(macro, store.request(QStringLiteral("R%1").arg(i)), c.numbers[i], 10);
        }
        edit(macro);
        EXPECT_EQ(steps().isShowingEmptyText(), c.numbers.empty());
        if (c.numbers.empty()) {
            EXPECT_EQ(steps().emptyText()->text(),
                      QStringLiteral("No Requests have been added to this Macro."));
        }
        AddRequestSheet& sheet = openSheet();
        auto* added = store.request(QStringLiteral("New"));
        // addRequest is called directly, skipping a click; the new step gets delay 0.
        sheet.addRequest(*added);
        const auto* step = steps().sortedRequests().last();
        EXPECT_EQ(step->request(), added);
        EXPECT_EQ(step->sequence(), c.added);
        EXPECT_EQ(step->delayPeriod(), 0);
        // The record exists at once, but its row appears only later.
        EXPECT_TRUE(waitUntil([&] { return steps().rowOf(step) != nullptr; }));
        EXPECT_FALSE(steps().isShowingEmptyText());
        // The sheet is closed before the next case's edit() replaces the form.
        sheet.accept();
    }

    // Removing the middle one of 0, 2, 3 leaves 0 and 1, in the same order.
    auto* macro = store.macro(QStringLiteral("Gaps"));
    const QList<DBModelMacroRequest*> made{
        store.step(macro, store.request(QStringLiteral("A")), 0),
        store.step(macro, store.request(QStringLiteral("B")), 2),
        store.step(macro, store.request(QStringLiteral("C")), 3)};
    edit(macro);
    QTest::mouseClick(steps().rowOf(made[1])->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(made[1]->isDeleted());
    EXPECT_EQ(stepNames(), (QStringList{"A", "C"}));
    EXPECT_EQ(numbers(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE(waitUntil([&] { return steps().rows().size() == 2; }));
}

// Delays are signed 64-bit whole numbers. INT64_MAX is accepted and one more is refused, and a
// refused text keeps 250 and puts "250" back in the field.
TEST_F(MacroEditorTest, TheDelayTakesSignedWholeNumbersAndRefusesEverythingElse) {
    auto* macro = store.macro(QStringLiteral("M"));
    auto* step = store.step(macro, store.request(QStringLiteral("A")), 0, 250);
    edit(macro);
    DelayField* field = steps().rowOf(step)->delayField();
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Delay"));
    EXPECT_EQ(field->width(), 80);
    EXPECT_TRUE(field->alignment() & Qt::AlignTrailing);

    struct Case {
        const char* typed;
        std::optional<std::int64_t> stored; // none: refused
    };
    const Case cases[] = {
        {"1500", 1500},
        {"-5", -5},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"1,500", std::nullopt},
        {"", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
    };
    enum class Commit { returnKey, leaving };
    // Every case is tried with both commit paths.
    for (const Commit commit : {Commit::returnKey, Commit::leaving}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (commit == Commit::returnKey ? " Return" : " Tab"));
            // Each case starts from 250. The field follows the record after a delay, so the test
            // waits for its text to change.
            step->setDelayPeriod(250);
            EXPECT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("250"); }));
            showAndFocus(*form, field);
            clearField(field);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            // Unlike the name fields, the delay is written only on commit, never per keystroke.
            EXPECT_EQ(step->delayPeriod(), 250); // nothing before the commit
            if (commit == Commit::returnKey) {
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                // TabFocusReason is one of the focus-loss reasons that commits.
                sendFocusOut(field, Qt::TabFocusReason);
            }
            // value_or picks 250 for the refused texts, which the field must show again.
            const std::int64_t expected = c.stored.value_or(250);
            EXPECT_EQ(step->delayPeriod(), expected);
            EXPECT_EQ(field->text(), QString::number(expected));
        }
    }
    // Shown without grouping, whatever the locale.
    step->setDelayPeriod(1234567);
    EXPECT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("1234567"); }));
}

// A step's ID dropped on a delay field moves the step's row and never goes into the field as text.
TEST_F(MacroEditorTest, ADropOnADelayFieldIsTheRowsAndPastesNothing) {
    auto* macro = store.macro(QStringLiteral("M"));
    auto* a = store.step(macro, store.request(QStringLiteral("A")), 0, 1);
    store.step(macro, store.request(QStringLiteral("B")), 1, 2);
    auto* c = store.step(macro, store.request(QStringLiteral("C")), 2, 3);
    edit(macro);
    DelayField* field = steps().rowOf(c)->delayField();

    // Dropped on the lower half of the field, which lies in the lower half of C's row.
    const QPoint lower(field->width() / 2, field->height() - 2);
    // The existing comment ties the point to the lower half of C's row, and this check that it
    // lies at least 32 into the row is what places it there.
    ASSERT_GE(field->mapTo(steps().rowOf(c), lower).y(), 32);
    // Dropping A's ID on the lower half of C's row moves A after C: A, B, C becomes B, C, A. C's
    // field and delay stay 3.
    EXPECT_TRUE(dropThroughWindow(field, UuidText::format(a->macroRequestID()), lower));
    EXPECT_EQ(stepNames(), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    EXPECT_EQ(c->delayPeriod(), 3);

    // Tab follows the rows in their new order, each row's handle first.
    const auto order = steps().sortedRequests();
    // Tab order follows row positions, so the test waits until the rows are laid out in the new
    // order first.
    ASSERT_TRUE(waitUntil([&] {
        return steps().rowOf(order[0])->y() < steps().rowOf(order[1])->y() &&
               steps().rowOf(order[1])->y() < steps().rowOf(order[2])->y();
    }));
    // Starting on the first row's delay, six Tab presses should reach its remove button, then
    // handle, delay and remove of the second row, then the third row's handle and delay.
    showAndFocus(*form, steps().rowOf(order[0])->delayField());
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    const QList<QWidget*> expected{
        steps().rowOf(order[0])->delayField(),   steps().rowOf(order[0])->removeButton(),
        steps().rowOf(order[1])->dragHandle(),   steps().rowOf(order[1])->delayField(),
        steps().rowOf(order[1])->removeButton(), steps().rowOf(order[2])->dragHandle(),
        steps().rowOf(order[2])->delayField()};
    EXPECT_EQ(visited, expected);

    // A text no step carries is refused there too, and not pasted either.
    EXPECT_FALSE(dropThroughWindow(field, QStringLiteral("hello"), lower));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    EXPECT_EQ(stepNames(), (QStringList{"B", "C", "A"}));
}

// Expected offers are enabled Requests with a Function, the exact request type "Write" (so "write"
// is left out), and no step in this Macro; a step of another Macro does not count. A missing
// Device does not exclude a Request. The expected lists are in name order.
TEST_F(MacroEditorTest, TheSheetOffersEnabledWriteRequestsThatAreNoStepYet) {
    auto* macro = store.macro(QStringLiteral("M"));
    auto* other = store.macro(QStringLiteral("Other"));
    store.request(QStringLiteral("Write on PLC"));
    store.request(QStringLiteral("Write without Device"))->setDevice(nullptr);
    store.request(QStringLiteral("Disabled write"), QStringLiteral("Write"), false);
    store.request(QStringLiteral("No Function"), QString());
    store.request(QStringLiteral("Read"), QStringLiteral("Read"));
    store.request(QStringLiteral("Lower-case write"), QStringLiteral("write"));
    store.step(macro, store.request(QStringLiteral("Already a step")), 0);
    store.step(other, store.request(QStringLiteral("Step of another Macro")), 0);
    auto* later =
        store.request(QStringLiteral("Enabled while open"), QStringLiteral("Write"), false);
    edit(macro);

    AddRequestSheet& sheet = openSheet();
    EXPECT_TRUE(sheet.isVisible());
    // The sheet is window-modal over the form.
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Select a Request to add to this Macro."));
    EXPECT_GE(sheet.minimumWidth(), 420);
    EXPECT_GE(sheet.minimumHeight(), 350);
    const QStringList expected{"Step of another Macro", "Write on PLC", "Write without Device"};
    EXPECT_EQ(offered(sheet), expected);
    EXPECT_EQ(shownRows(sheet), expected);
    // In name order the Request without a Device comes last.
    const auto* noDevice = static_cast<MacroSheetRow*>(sheet.rows().last());
    EXPECT_EQ(noDevice->nameColumn()->captionLabel()->text(), QStringLiteral("No Device"));
    EXPECT_EQ(noDevice->button()->accessibleName(), QStringLiteral("Write without Device"));

    // The list follows the store while the sheet is open.
    later->setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return shownRows(sheet).contains("Enabled while open"); }));
    EXPECT_EQ(offered(sheet).indexOf("Enabled while open"), 0);
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&sheet, "macro-sheet");
}

// Clicking a row makes it a step, removes it from the sheet and leaves the sheet open. Once every
// Request is a step the placeholder shows; Done closes the sheet.
TEST_F(MacroEditorTest, AClickedRowBecomesAStepAndTheSheetStaysOpenUntilDoneOrReturn) {
    auto* macro = store.macro(QStringLiteral("M"));
    store.request(QStringLiteral("A"));
    store.request(QStringLiteral("B"));
    edit(macro);
    AddRequestSheet& sheet = openSheet();
    ASSERT_EQ(shownRows(sheet), (QStringList{"A", "B"}));
    EXPECT_TRUE(sheet.doneButton()->isDefault());

    // Each click takes the current first row, which is B once A has gone.
    QTest::mouseClick(static_cast<MacroSheetRow*>(sheet.rows().first())->button(), Qt::LeftButton);
    EXPECT_EQ(stepNames(), QStringList{"A"});
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(waitUntil([&] { return shownRows(sheet) == QStringList{"B"}; }));
    EXPECT_FALSE(sheet.isShowingPlaceholder());

    QTest::mouseClick(static_cast<MacroSheetRow*>(sheet.rows().first())->button(), Qt::LeftButton);
    EXPECT_EQ(stepNames(), (QStringList{"A", "B"}));
    EXPECT_EQ(numbers(), (std::vector<std::int64_t>{0, 1}));
    // The placeholder replaces the rows only after the last one has gone, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return sheet.isShowingPlaceholder(); }));
    auto* placeholder = sheet.findChild<ContentUnavailableView*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->title(), QStringLiteral("No Available Requests"));
    EXPECT_EQ(placeholder->symbol(), QStringLiteral("list.bullet"));
    EXPECT_EQ(placeholder->description(),
              QStringLiteral("All existing Requests have already been added to this Macro."));
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&sheet, "macro-sheet-placeholder");
    sheet.doneButton()->click();
    EXPECT_FALSE(steps().isShowingAddRequest());

    // Return closes the sheet from any row and adds nothing.
    store.request(QStringLiteral("C"));
    AddRequestSheet& again = openSheet();
    ASSERT_EQ(shownRows(again), QStringList{"C"});
    QWidget* row = static_cast<MacroSheetRow*>(again.rows().first())->button();
    showAndFocus(again, row);
    // Return on a focused row closes the sheet without adding that row's Request, so C is not
    // added.
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(steps().isShowingAddRequest());
    EXPECT_EQ(stepNames(), (QStringList{"A", "B"}));
}

// Deleting in the context removes a deleted Request's step rows and its sheet row while the sheet
// stays open, and no new steps come from stale rows.
TEST_F(MacroEditorTest, ARequestDeletedElsewhereTakesItsRowsAwayWhileTheSheetIsOpen) {
    auto* macro = store.macro(QStringLiteral("M"));
    auto* gone = store.request(QStringLiteral("Deleted elsewhere"));
    auto* kept = store.request(QStringLiteral("Kept"));
    auto* offeredOnly = store.request(QStringLiteral("Offered"));
    store.step(macro, gone, 0);
    store.step(macro, kept, 1);
    edit(macro);
    AddRequestSheet& sheet = openSheet();
    ASSERT_EQ(shownRows(sheet), QStringList{"Offered"});
    // QPointer because the row may be deleted; the test accepts either deleted or hidden.
    QPointer<RecordRow> staleRow = sheet.rows().first();

    store.context().deleteObject(gone);
    store.context().deleteObject(offeredOnly);
    // A click on a row still shown for a deleted Request adds nothing.
    sheet.addRequest(*offeredOnly);
    EXPECT_EQ(stepNames(), QStringList{"Kept"});
    EXPECT_TRUE(waitUntil([&] { return steps().rows().size() == 1 && sheet.rows().isEmpty(); }));
    EXPECT_TRUE(staleRow.isNull() || staleRow->isHidden());
    EXPECT_TRUE(sheet.isShowingPlaceholder());
    // Kept keeps sequence 1 because a deletion that removes a step, unlike the remove button, does
    // not renumber the rest.
    EXPECT_EQ(steps().sortedRequests().first()->sequence(), 1); // no renumbering by a cascade
    // Nothing unsaveable was made: the context still saves.
    EXPECT_TRUE(store.context().save());
}

namespace {

// Drains the stream to its end and returns the last event, or nullopt if the stream yields none.
QCoro::Task<std::optional<ExecutionEvent>> lastEvent(ExecutionEventStream stream) {
    std::optional<ExecutionEvent> last;
    while (auto event = co_await stream.next()) {
        last = std::move(event);
    }
    co_return last;
}

} // namespace

// A Macro is built entirely through the editor, reordered by drops and given delays, then run by
// the engine against the fake server. The server's log shows the order and the gap.
TEST(MacroEditorEngineTest, AMacroBuiltInTheEditorRunsItsStepsInTheDraggedOrder) {
    using namespace std::chrono_literals;
    FakeModbusServer server;
    // Write Single Register answers with its own request.
    server.setDefaultScript(FakeModbusServer::Script().receiveRequest().sendComputed(
        [](const FakeModbusServer::Bytes& request) { return request; }));
    EngineHarness harness;
    auto* device = harness.store.device(server.port());
    auto* function = harness.store.function(6);
    // Three Requests write 0x0100 plus the address to addresses 1, 2 and 3 through Function 6,
    // named Write 1 to Write 3.
    for (std::uint16_t address : {1, 2, 3}) {
        auto* request = harness.store.request(device, function, [&](DBModelRequest& r) {
            r.setModBusRegisterAddress(address);
            r.setModBusRegisterValue(0x0100 + address);
        });
        request->setName(QStringLiteral("Write %1").arg(address));
    }
    auto* macro = harness.context().create<DBModelMacro>(QStringLiteral("Run"),
                                                         QStringLiteral("Run"), QString(), true);
    Macro form(harness.context(), *macro);
    form.resize(640, 600);
    form.show();
    MacroRequestManager& steps = *form.requestManager();

    // Three steps from the sheet, in its order: Write 1, 2, 3.
    steps.addRequestButton()->click();
    AddRequestSheet* sheet = steps.addRequestSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // Each click removes the first row, so the loop waits for the count to drop to 3 minus the
    // number added before it clicks, or it would hit the row just taken.
    for (int added = 0; added < 3; ++added) {
        ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 3 - added; }));
        QTest::mouseClick(static_cast<MacroSheetRow*>(sheet->rows().first())->button(),
                          Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] { return sheet->isShowingPlaceholder(); }));
    sheet->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return steps.rows().size() == 3; }));

    // Dragged: Write 3 above Write 1, then Write 1 below Write 2: 3, 2, 1.
    const auto made = steps.sortedRequests();
    ASSERT_TRUE(sendDrop(steps.rowOf(made[0]), UuidText::format(made[2]->macroRequestID()),
                         QPointF(20, 5)));
    ASSERT_TRUE(sendDrop(steps.rowOf(made[1]), UuidText::format(made[0]->macroRequestID()),
                         QPointF(20, 60)));
    const auto order = steps.sortedRequests();
    ASSERT_EQ(order, (QList<DBModelMacroRequest*>{made[2], made[1], made[0]}));

    // Delays 0, 200 and 0, typed into the rows.
    const std::int64_t delays[] = {0, 200, 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return steps.rowOf(order[i]) != nullptr; }));
        DelayField* field = steps.rowOf(order[i])->delayField();
        showAndFocus(form, field);
        clearField(field);
        QTest::keyClicks(field, QString::number(delays[i]));
        // Return commits each delay before the next field takes the focus.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(order[i]->delayPeriod(), delays[i]);
    }

    const QUuid execution = harness.engine().startMacro(*macro);
    auto stream = harness.engine().eventStream(execution);
    ASSERT_TRUE(stream.has_value());
    // The task is given 10 s; the expected final event is success.
    const auto last = runTask(lastEvent(std::move(*stream)), 10s);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, ExecutionEvent::completed(ExecutionResult::success()));
    harness.engine().detachExecution(execution);

    // One connection per step, in the dragged order; the 200 ms follow the second.
    ASSERT_EQ(server.connectionCount(), 3u);
    std::vector<std::uint16_t> addresses;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto frame = server.connection(i).requests.at(0);
        ASSERT_GE(frame.size(), 12u);
        EXPECT_EQ(frame[7], 6);
        addresses.push_back(std::uint16_t(frame[8] << 8 | frame[9]));
    }
    EXPECT_EQ(addresses, (std::vector<std::uint16_t>{3, 2, 1}));
    // The second step carries the 200 ms delay, so the third connection is accepted at least 200
    // ms after the second.
    EXPECT_GE(server.connection(2).acceptedAt - server.connection(1).acceptedAt, 200ms);
}

// The store is destroyed while the sheet is open and a refresh is pending, then events run and the
// form is destroyed. The test has no expectations and passes by running to its end.
TEST(MacroEditorLifetimeTest, AFormDroppedAfterItsStoreReadsNothingOfIt) {
    // A manager window drops a form with deleteLater: its store may go first.
    auto store = std::make_unique<EditorStore>();
    auto* macro = store->macro(QStringLiteral("M"));
    auto* request = store->request(QStringLiteral("A"));
    store->step(macro, request, 0);
    store->request(QStringLiteral("B"));
    auto form = std::make_unique<Macro>(store->context(), *macro);
    form->show();
    form->requestManager()->addRequestButton()->click();
    ASSERT_NE(form->requestManager()->addRequestSheet(), nullptr);

    // The rename queues a refresh that would read the store after it is gone.
    request->setName(QStringLiteral("Renamed")); // a refresh is due
    store.reset();
    runEventsFor(std::chrono::milliseconds(50));
    form.reset();
}

TEST_F(MacroEditorTest, TheMacroManagerShowsTheSelectedMacrosForm) {
    auto* macro = store.macro(QStringLiteral("Start pump"));
    store.step(macro, store.request(QStringLiteral("Open valve")), 0, 500);
    store.step(macro, store.request(QStringLiteral("Start pump")), 1, 0);
    Macros window(store.context());
    window.resize(900, 620);
    window.show();
    window.select(macro);
    // The manager's form is checked to be a Macro bound to the selected record, showing its two
    // steps.
    auto* shown = qobject_cast<Macro*>(window.form());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(&shown->macro(), macro);
    EXPECT_EQ(shown->requestManager()->rows().size(), 2);
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&window, "macro-manager");
}

/*
 * Tests the Modbus Function manager window over a store seeded by initDB. The fixture builds the
 * window, and its helpers read the listed codes from the sidebar's records, find a listed Function
 * by code, look fields up in the form by accessible name and click list rows as a user would.
 * FunctionsTest checks the listing, the form's prompts and that a seeded Function ignores mouse
 * and keyboard. EditableFunctionTest adds a Function with code 20, selects it by a click and types
 * into its code field to see which texts are refused, stored or resorted. The last test calls
 * FunctionCodeField::parse directly, with no window.
 */
#include "editors/Functions.h"
#include "editors/Function.h"
#include "editors/RecordSidebar.h"
#include "fields/FunctionCodeField.h"

#include "ManagerTestSupport.h"
#include "model/FirstStartSeeding.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>

using DBSchemaV1::DBModelFunction;

namespace {

// The nine seeded Functions and the window.
class FunctionsTest : public ::testing::Test {
protected:
    // The store is seeded before the window is made, so the window's sidebar starts over the nine
    // seeded Functions.
    void SetUp() override {
        initDB(store.container());
        window = std::make_unique<Functions>(store.context());
        window->resize(760, 520);
    }

    // Codes come back in the order the sidebar lists them, so comparing against an ascending list
    // checks the sort order as well as which Functions are listed.
    QList<int> listedCodes() const {
        QList<int> codes;
        for (DBEntity* e : window->sidebar()->records()->entities()) {
            // The cast relies on the sidebar of this window holding only DBModelFunction records.
            codes << static_cast<DBModelFunction*>(e)->modBusFunctionValue();
        }
        return codes;
    }
    // Returns the first listed Function with `code`, or nullptr. A Function that exists in the
    // store but is not listed, such as an unsupported one, is not found.
    DBModelFunction* withCode(int code) const {
        for (DBEntity* e : window->sidebar()->records()->entities()) {
            auto* f = static_cast<DBModelFunction*>(e);
            if (f->modBusFunctionValue() == code) {
                return f;
            }
        }
        return nullptr;
    }
    // Gives nullptr while no form is shown, so callers can ASSERT_NE on the result instead of
    // touching a missing form.
    template <class T> T* field(const QString& name) const {
        return window->form() ? findByAccessibleName<T>(window->form(), name) : nullptr;
    }
    // Selection goes through a real click on the row's centre, so the list view's own selection
    // handling is exercised, not window->select.
    void clickRow(DBModelFunction* function) {
        QListView* list = window->list();
        const int row = window->sidebar()->records()->rowOf(function);
        // An ASSERT in a void helper returns only from the helper, so callers check the selection
        // themselves afterwards.
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }
    // Clicks and key events need an active window, and waiting here keeps later focus checks from
    // running before the window manager has activated it.
    void showActive() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    EditorStore store;
    std::unique_ptr<Functions> window;
};

// A Function the user may edit, listed among the seeded ones.
class EditableFunctionTest : public FunctionsTest {
protected:
    // Code 20 lies between the seeded 16 and 43, so a later change to 7 or 255 visibly moves the
    // row. The first flag is the supported flag, as the unsupported case below shows.
    void SetUp() override {
        FunctionsTest::SetUp();
        editable = store.context().create<DBModelFunction>(
            true, true, QStringLiteral("Custom"), 20, QStringLiteral("Read"),
            QStringLiteral("A function of our own"), QString());
        // Saving first leaves hasChanges false, so a later hasChanges check shows that refused
        // input wrote nothing.
        ASSERT_TRUE(store.context().save());
        showActive();
        clickRow(editable);
        ASSERT_EQ(window->selectedFunction(), editable);
        code = field<FunctionCodeField>(QStringLiteral("Function"));
        ASSERT_NE(code, nullptr);
    }

    // Types `text` over the field's text and leaves the field by Tab or Return.
    void enter(const QString& text, bool byReturn) {
        // The field must hold the focus before selectAll and Delete, or the keys go elsewhere; the
        // focus change may arrive late, hence the wait.
        code->setFocus();
        ASSERT_TRUE(waitUntil([&] { return code->hasFocus(); }));
        code->selectAll();
        QTest::keyClick(code, Qt::Key_Delete);
        // QTest::keyClicks types ASCII only, so any text with a character at or above 128 is
        // inserted directly instead. Either path must leave exactly `text` in the field, which the
        // ASSERT_EQ checks before the commit.
        bool ascii = true;
        for (QChar c : text) {
            ascii &= c.unicode() < 128;
        }
        if (ascii) {
            QTest::keyClicks(code, text);
        } else {
            code->insert(text); // QTest types ASCII only
        }
        ASSERT_EQ(code->text(), text);
        // Return and Tab are the two ways a value is committed. After Tab the helper waits for the
        // focus to leave, so the commit on focus loss has happened before the caller inspects the
        // record.
        if (byReturn) {
            QTest::keyClick(code, Qt::Key_Return);
        } else {
            QTest::keyClick(code, Qt::Key_Tab);
            ASSERT_TRUE(waitUntil([&] { return !code->hasFocus(); }));
        }
    }

    DBModelFunction* editable = nullptr;
    FunctionCodeField* code = nullptr;
};

} // namespace

// The seeded codes come out ascending with nothing selected and the hint shown. No button exists
// because Functions are neither added nor deleted here, and the first row shows the name of code
// 1.
TEST_F(FunctionsTest, ListsTheSupportedFunctionsByCodeWithNothingSelected) {
    window->show();
    EXPECT_EQ(listedCodes(), QList<int>({1, 2, 3, 4, 5, 6, 15, 16, 43}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Function"));
    EXPECT_EQ(window->accessibleName(), QStringLiteral("Modbus Function manager"));
    EXPECT_EQ(window->sidebar()->heading()->text(), QStringLiteral("Functions"));
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());
    EXPECT_TRUE(window->findChildren<QAbstractButton*>().isEmpty()) << "no add or delete";
    const QString first = window->list()->model()->index(0, 0).data().toString();
    EXPECT_EQ(first, withCode(1)->name());
}

// The supported flag alone decides listing: the code 8 Function appears between 6 and 15 as soon
// as it is set, with no reload. Unsetting it while that Function is selected clears the selection
// and brings back the hint.
TEST_F(FunctionsTest, AnUnsupportedFunctionIsNotListed) {
    auto* unsupported =
        store.context().create<DBModelFunction>(false, true, QStringLiteral("Diagnostics"), 8,
                                                QStringLiteral("Read"), QString(), QString());
    EXPECT_EQ(listedCodes(), QList<int>({1, 2, 3, 4, 5, 6, 15, 16, 43}));
    unsupported->setModBusQuillonSupported(true);
    EXPECT_EQ(listedCodes(), QList<int>({1, 2, 3, 4, 5, 6, 8, 15, 16, 43}));

    window->select(unsupported);
    ASSERT_NE(window->form(), nullptr);
    unsupported->setModBusQuillonSupported(false);
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());
}

TEST_F(FunctionsTest, TheFormShowsTheFunctionWithItsPromptsAndHints) {
    DBModelFunction* readHolding = withCode(3);
    window->select(readHolding);
    ASSERT_TRUE(window->form());

    struct Expected {
        const char* name;
        QString text;
        const char* placeholder;
        const char* hint;
    };
    // Request type is expected with an empty placeholder and no hint, unlike the two required
    // fields.
    const Expected fields[] = {
        {"Name", readHolding->name(), "Required", "Enter the name of this modbus Function"},
        {"Function", QStringLiteral("3"), "Required", "Enter the Modbus Function value 0 - 255"},
        {"Request type", QStringLiteral("Read"), "", ""},
    };
    for (const Expected& e : fields) {
        SCOPED_TRACE(e.name);
        auto* f = field<QLineEdit>(QString::fromUtf8(e.name));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->text(), e.text);
        EXPECT_EQ(f->placeholderText(), QString::fromUtf8(e.placeholder));
        EXPECT_EQ(f->accessibleDescription(), QString::fromUtf8(e.hint));
    }
    const Expected texts[] = {
        {"Description", readHolding->descriptionText(), "Required",
         "Enter a description for this modbus Function"},
        {"Usage", readHolding->usageDescription(), "",
         "Enter a technical description for this modbus Function"},
    };
    for (const Expected& e : texts) {
        SCOPED_TRACE(e.name);
        auto* f = field<QPlainTextEdit>(QString::fromUtf8(e.name));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->toPlainText(), e.text);
        EXPECT_EQ(f->placeholderText(), QString::fromUtf8(e.placeholder));
        EXPECT_EQ(f->accessibleDescription(), QString::fromUtf8(e.hint));
    }
    // Each label must exist with a buddy, so the label is tied to its field rather than merely
    // shown near it.
    for (const char* label :
         {"Name:", "Function code:", "Request type:", "Description:", "Usage:"}) {
        bool found = false;
        for (QLabel* l : window->form()->findChildren<QLabel*>()) {
            found |= l->text() == QString::fromUtf8(label) && l->buddy() != nullptr;
        }
        EXPECT_TRUE(found) << label;
    }
}

// The seeded Write Single (code 5) must survive clicks, typing, Backspace, Tab and Return in every
// text field. Screenshots are taken at the default, smallest and a large size.
TEST_F(FunctionsTest, ASeededFunctionIsUnchangedByClicksKeysAndTab) {
    showActive();
    DBModelFunction* writeSingle = withCode(5);
    const QString name = writeSingle->name();
    const QString description = writeSingle->descriptionText();
    clickRow(writeSingle);
    ASSERT_EQ(window->selectedFunction(), writeSingle);
    runEventsFor(std::chrono::milliseconds(100)); // the layout settles
    saveScreenshot(window.get(), QStringLiteral("functions-selected"));
    window->resize(window->minimumSizeHint());
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("functions-selected-smallest"));
    window->resize(1100, 700);
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("functions-selected-large"));

    // Tab from the list never reaches a field.
    window->list()->setFocus();
    // Six Tab presses starting in the list must never land inside the form; a null focus widget is
    // also allowed.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == nullptr || !window->form()->isAncestorOf(focus));
    }

    const QList<QWidget*> fields = window->form()->findChildren<QWidget*>();
    for (QWidget* f : fields) {
        if (!qobject_cast<QLineEdit*>(f) && !qobject_cast<QPlainTextEdit*>(f)) {
            continue;
        }
        SCOPED_TRACE(f->accessibleName().toStdString());
        EXPECT_EQ(f->focusPolicy(), Qt::NoFocus);
        // A QPlainTextEdit takes mouse and key input on its viewport, so that is where the events
        // are sent.
        QWidget* target =
            qobject_cast<QPlainTextEdit*>(f) ? static_cast<QPlainTextEdit*>(f)->viewport() : f;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClicks(target, QStringLiteral("99x"));
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClick(target, Qt::Key_Tab);
        QTest::keyClick(target, Qt::Key_Return);
    }
    // Queued events get the chance to write before the record is checked.
    runEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(writeSingle->modBusFunctionValue(), 5);
    EXPECT_EQ(writeSingle->name(), name);
    EXPECT_EQ(writeSingle->descriptionText(), description);
    EXPECT_EQ(writeSingle->requestType(), QStringLiteral("Write"));
    // hasChanges false shows that nothing was written at all, not even the same values written
    // back.
    EXPECT_FALSE(store.context().hasChanges());
}

// The refused texts cover values over 255, signs, decimal and group separators, the empty text, a
// leading space, hex and a non-ASCII character. Each is tried with Tab and with Return, and both
// must leave 20 in the record and restore "20" in the field. Then "7" is stored, and "0255"
// becomes 255.
TEST_F(EditableFunctionTest, RefusedCodesGoBackAndReadableOnesAreStoredAndResorted) {
    EXPECT_EQ(code->text(), QStringLiteral("20"));
    EXPECT_EQ(code->focusPolicy(), Qt::StrongFocus);
    const char* refused[] = {"300", "256", "-1", "+7", "7.5", "1,0", "", " 7", "0x10", "٧"};
    for (const char* text : refused) {
        for (bool byReturn : {false, true}) {
            SCOPED_TRACE(std::string(text) + (byReturn ? " Return" : " Tab"));
            enter(QString::fromUtf8(text), byReturn);
            EXPECT_EQ(editable->modBusFunctionValue(), 20);
            EXPECT_EQ(code->text(), QStringLiteral("20"));
        }
    }
    EXPECT_FALSE(store.context().hasChanges());

    enter(QStringLiteral("7"), false);
    EXPECT_EQ(editable->modBusFunctionValue(), 7);
    EXPECT_EQ(listedCodes(), QList<int>({1, 2, 3, 4, 5, 6, 7, 15, 16, 43}));
    EXPECT_EQ(window->selectedFunction(), editable);
    // Codes 1 to 6 fill rows 0 to 5, so the resorted 7 lands on row 6 and stays selected.
    EXPECT_EQ(window->list()->currentIndex().row(), 6);

    enter(QStringLiteral("0255"), true);
    EXPECT_EQ(editable->modBusFunctionValue(), 255);
    // Leading zeros are accepted on input, but the field shows the stored value, so "0255" reads
    // back as "255".
    EXPECT_EQ(code->text(), QStringLiteral("255")) << "written back in plain digits";
    EXPECT_EQ(listedCodes().last(), 255);
}

// Name and Usage write on every keystroke, with no commit step, and the list row's text follows
// the name at once.
TEST_F(EditableFunctionTest, TextFieldsWriteAsTypedAndTheListFollowsTheName) {
    auto* name = field<QLineEdit>(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("My read"));
    EXPECT_EQ(editable->name(), QStringLiteral("My read"));
    const int row = window->sidebar()->records()->rowOf(editable);
    EXPECT_EQ(window->list()->model()->index(row, 0).data().toString(), QStringLiteral("My read"));

    auto* usage = field<QPlainTextEdit>(QStringLiteral("Usage"));
    ASSERT_NE(usage, nullptr);
    usage->setFocus();
    QTest::keyClicks(usage, QStringLiteral("Set the start address"));
    EXPECT_EQ(editable->usageDescription(), QStringLiteral("Set the start address"));
}

// Clearing the editable flag makes the name read-only and takes the code field out of the focus
// chain; setting it again gives both back.
TEST_F(EditableFunctionTest, TheFieldsFollowTheEditableSwitch) {
    auto* name = field<QLineEdit>(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isReadOnly());
    editable->setUserEditable(false);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    editable->setUserEditable(true);
    EXPECT_FALSE(code->isReadOnly());
}

// Leading zeros parse ("007" gives 7), 0 and 255 are the inclusive bounds, and a digit run too
// large for int is refused. Any sign, separator, space, hex prefix or non-ASCII character fails
// the parse.
TEST(FunctionCodeFieldTest, ParsesPlainDigitsFrom0To255Only) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},    {"7", 7},    {"255", 255},        {"007", 7},
        {"256", {}}, {"300", {}}, {"99999999999", {}}, {"", {}},
        {"-1", {}},  {"+1", {}},  {"1.0", {}},         {"1,0", {}},
        {" 1", {}},  {"1 ", {}},  {"0x1", {}},         {"١", {}},
        {"１", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = FunctionCodeField::parse(QString::fromUtf8(text));
        // has_value is asserted before the value is dereferenced.
        ASSERT_EQ(parsed.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*parsed, *expected);
        }
    }
}

// The panel editor: the form, the item list, and the two sheets that add
// Write Requests and Macros, over a private store.
#include "EditorTestSupport.h"
#include "MemberEditorTestSupport.h"

#include "editors/AddPanelMacroSheet.h"
#include "editors/AddRequestSheet.h"
#include "editors/NameColumn.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/PanelSheetRow.h"
#include "editors/WriteRequestPanel.h"
#include "editors/WriteRequestPanels.h"
#include "fields/GrowingTextEdit.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace DBSchemaV1;

namespace {

// Fixture over a private EditorStore. edit() builds the form for a panel, and every other helper
// reads through that form's PanelItemManager, so edit() must run first. Members are destroyed in
// reverse order of declaration, so form goes before the store whose context it was built on.
class PanelEditorTest : public ::testing::Test {
protected:
    // Replacing form destroys any earlier editor, so a test may call this more than once and only
    // the last panel stays shown. The panel must not be null, since it is dereferenced. The fixed
    // size gives rows and screenshots the same geometry in each run.
    WriteRequestPanel& edit(DBModelPanel* panel) {
        form = std::make_unique<WriteRequestPanel>(store.context(), *panel);
        form->resize(600, 520);
        form->show();
        return *form;
    }
    PanelItemManager& items() { return *form->itemManager(); }
    // Clicks an add button, then asks the manager for the sheet through the given getter, so the
    // getter is read only after the click has taken effect. Waiting for exposure makes later mouse
    // and key events reach a mapped window.
    template <class Sheet>
    Sheet& open(QPushButton* button, Sheet* (PanelItemManager::*sheet)() const) {
        button->click();
        Sheet* shown = (items().*sheet)();
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        return *shown;
    }
    // Each opener pairs an add button with the getter for the sheet that button brings up.
    AddRequestSheet& openRequestSheet() {
        return open(items().addRequestButton(), &PanelItemManager::addRequestSheet);
    }
    AddPanelMacroSheet& openMacroSheet() {
        return open(items().addMacroButton(), &PanelItemManager::addMacroSheet);
    }
    // Names of the sheet's rows in the order the sheet holds them; the cast takes every row of
    // these sheets to be a PanelSheetRow.
    static QStringList shownRows(const AddMemberSheet& sheet) {
        QStringList names;
        for (auto* row : sheet.rows()) {
            names.append(static_cast<PanelSheetRow*>(row)->nameColumn()->nameLabel()->text());
        }
        return names;
    }
    // The items' names in list order, "-" for an invalid item.
    QStringList itemNames() {
        QStringList names;
        for (const auto* item : items().sortedItems()) {
            // A request is checked before a macro, so an item holding both would be listed by its
            // request's name.
            names.append(item->request() ? item->request()->name()
                         : item->macro() ? item->macro()->name()
                                         : QStringLiteral("-"));
        }
        return names;
    }
    // Sequence numbers in the same order as itemNames(), so the two lists can be read side by
    // side.
    std::vector<std::int64_t> numbers() {
        std::vector<std::int64_t> out;
        for (const auto* item : items().sortedItems()) {
            out.push_back(item->sequence());
        }
        return out;
    }

    // Builds panels, requests, macros, items and steps, and owns the context the forms edit.
    EditorStore store;
    std::unique_ptr<WriteRequestPanel> form;
};

} // namespace

TEST_F(PanelEditorTest, TheFormEditsThePanelInPlace) {
    auto* panel = store.panel(QStringLiteral("Pumps"));
    WriteRequestPanel& editor = edit(panel);
    // The panel as the store makes it is enabled, so the switch opens checked.
    EXPECT_TRUE(editor.enableSwitch()->isChecked());
    EXPECT_EQ(editor.nameField()->toPlainText(), QStringLiteral("Pumps"));
    EXPECT_EQ(editor.enableSwitch()->accessibleName(), QStringLiteral("Toggle Enable/Disable"));
    EXPECT_EQ(editor.enableSwitch()->accessibleDescription(),
              QStringLiteral("Toggle to enable/disable this Panel"));
    EXPECT_EQ(editor.nameField()->accessibleName(), QStringLiteral("Name"));
    EXPECT_EQ(editor.nameField()->accessibleDescription(),
              QStringLiteral("Enter a name for this Panel"));
    EXPECT_EQ(editor.nameField()->placeholderText(), QStringLiteral("Required"));
    // The panel has a name only: no button label, no description.
    EXPECT_TRUE(editor.findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(editor.findChildren<QPlainTextEdit*>().size(), 1);

    // Focus is given first so the later key clicks go to the name field.
    showAndFocus(*form, editor.nameField());
    clearField(editor.nameField());
    // The model follows the field on each change: it is empty right after the clear and reads
    // Valves right after typing, with no save step in between.
    EXPECT_EQ(panel->name(), QString());
    QTest::keyClicks(editor.nameField(), QStringLiteral("Valves"));
    EXPECT_EQ(panel->name(), QStringLiteral("Valves"));
    // The switch starts checked, so one click turns it off and the panel reads disabled.
    QTest::mouseClick(editor.enableSwitch(), Qt::LeftButton);
    EXPECT_FALSE(panel->enabled());

    // With no items, the manager shows its empty text instead of rows.
    EXPECT_TRUE(items().isShowingEmptyText());
    EXPECT_EQ(items().emptyText()->text(),
              QStringLiteral("No Write Requests or Macros have been added to this Panel."));
    EXPECT_EQ(items().title()->text(), QStringLiteral("Panel Items"));
    EXPECT_EQ(items().addRequestButton()->text(), QStringLiteral("Add Write Request"));
    EXPECT_EQ(items().addMacroButton()->text(), QStringLiteral("Add Macro"));
    EXPECT_EQ(Symbols::tagOf(items().addMacroButton()), QStringLiteral("plus"));
    saveScreenshot(form.get(), "panel-editor-empty");
}

TEST_F(PanelEditorTest, RequestsInBlueMacrosInGreenAndInvalidItemsInRedNeverDimmed) {
    auto* panel = store.panel(QStringLiteral("Pumps"));
    auto* start = store.request(QStringLiteral("Start pump"));
    auto* stop = store.request(QStringLiteral("Stop pump"));
    auto* flush = store.macro(QStringLiteral("Flush"));
    auto* drain = store.macro(QStringLiteral("Drain"), false);
    // Sequence numbers 0 to 4 fix the list order: Start pump, Stop pump, Flush, Drain, then the
    // invalid item.
    auto* requestItem = store.item(panel, start, nullptr, 0);
    auto* disabledItem = store.item(panel, stop, nullptr, 1);
    auto* macroItem = store.item(panel, nullptr, flush, 2);
    auto* disabledMacroItem = store.item(panel, nullptr, drain, 3);
    // An item with neither a request nor a macro is the invalid case, shown as Invalid Panel Item
    // in red with no caption.
    auto* invalid = store.item(panel, nullptr, nullptr, 4);
    // The request is disabled after its item exists but before the form is built, so its row shows
    // it disabled from the start.
    stop->setEnabled(false);
    edit(panel);

    struct Look {
        DBModelPanelItem* item;
        const char* name;
        QColor colour;
        const char* caption; // "" for none
        bool disabled;
    };
    const Look looks[] = {
        {requestItem, "Start pump", NamedColours::blue(), "Request", false},
        {disabledItem, "Stop pump", NamedColours::blue(), "Request", true},
        {macroItem, "Flush", NamedColours::green(), "Macro", false},
        {disabledMacroItem, "Drain", NamedColours::green(), "Macro", true},
        {invalid, "Invalid Panel Item", NamedColours::red(), "", false},
    };
    // Every row, whatever its kind or state, has the same remove tooltip and a height of 64;
    // colour, caption and the disabled label are what differ.
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        PanelItemRow* row = items().rowOf(look.item);
        ASSERT_NE(row, nullptr);
        const NameColumn* names = row->nameColumn();
        EXPECT_EQ(names->nameLabel()->text(), QString::fromLatin1(look.name));
        EXPECT_EQ(names->nameLabel()->palette().color(QPalette::WindowText), look.colour);
        EXPECT_EQ(names->captionLabel()->isHidden(), QString(look.caption).isEmpty());
        EXPECT_EQ(names->captionLabel()->text(), QString::fromLatin1(look.caption));
        EXPECT_EQ(names->disabledLabel()->isHidden(), !look.disabled);
        // No QGraphicsEffect sits on the name column, so a disabled row keeps its full colour and
        // is told apart by its disabled label.
        EXPECT_EQ(names->graphicsEffect(), nullptr);
        EXPECT_EQ(row->removeButton()->toolTip(), QStringLiteral("Remove item from Panel"));
        EXPECT_EQ(row->height(), 64);
    }
    saveScreenshot(form.get(), "panel-editor");

    // The invalid item moves and goes like any other.
    EXPECT_TRUE(sendDrop(items().rowOf(requestItem), UuidText::format(invalid->panelItemID()),
                         QPointF(30, 10)));
    // Dropping the invalid item's ID near the top of Start pump's row (y 10 of 64) puts it before
    // that row: Start, Stop, Flush, Drain, - becomes -, Start, Stop, Flush, Drain.
    EXPECT_EQ(itemNames(), (QStringList{"-", "Start pump", "Stop pump", "Flush", "Drain"}));
    EXPECT_TRUE(sendDrop(items().rowOf(invalid), UuidText::format(macroItem->panelItemID()),
                         QPointF(30, 10)));
    // Flush, dropped the same way onto the invalid row, moves ahead of it, from fourth place to
    // first.
    EXPECT_EQ(itemNames(), (QStringList{"Flush", "-", "Start pump", "Stop pump", "Drain"}));
    QTest::mouseClick(items().rowOf(invalid)->removeButton(), Qt::LeftButton);
    // Removal marks the item deleted in the context rather than only hiding its row.
    EXPECT_TRUE(invalid->isDeleted());
    EXPECT_EQ(itemNames(), (QStringList{"Flush", "Start pump", "Stop pump", "Drain"}));
    // The four items left are renumbered 0 to 3 in list order, closing the gap the removal left.
    EXPECT_EQ(numbers(), (std::vector<std::int64_t>{0, 1, 2, 3}));
    // The model changes at once but the row widgets follow later, hence the wait before counting
    // rows.
    EXPECT_TRUE(waitUntil([&] { return items().rows().size() == 4; }));
}

TEST_F(PanelEditorTest, ANewItemTakesTheCountOfItemsAndEqualNumbersListInCreationOrder) {
    struct Case {
        std::vector<std::int64_t> numbers;
        std::int64_t added;
    };
    // Trace: no items gives 0; 0, 1, 2 gives 3; 0, 2 gives 2. The new number is the count of
    // items, not one past the largest number, so in the last case it ties with R1 and is still
    // listed after it.
    const Case cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        // Each case starts a new panel and edit() replaces the form, so the removal after the loop
        // acts on the last case's panel: R0 at 0, R1 at 2, New at 2.
        auto* panel = store.panel(QStringLiteral("P"));
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            store.item(panel, store.request(QStringLiteral("R%1").arg(i)), nullptr, c.numbers[i]);
        }
        edit(panel);
        auto* added = store.request(QStringLiteral("New"));
        openRequestSheet().addRequest(*added);
        const auto* item = items().sortedItems().last();
        EXPECT_EQ(item->request(), added); // listed last, also next to an equal number
        EXPECT_EQ(item->sequence(), c.added);
        // The row list catches up asynchronously; the new item's row must end up as the last row.
        EXPECT_TRUE(waitUntil([&] {
            return !items().rows().isEmpty() && items().rows().last() == items().rowOf(item);
        }));
        // Accepting closes the sheet, so the next case opens it again on a new form.
        items().addRequestSheet()->accept();
    }
    // A removal renumbers: 0, 2, 2 become 0 and 1.
    QTest::mouseClick(items().rows().first()->findChild<QToolButton*>(), Qt::LeftButton);
    // The first row's tool button removes R0; R1 and New are renumbered 0 and 1 in their listed
    // order.
    EXPECT_EQ(itemNames(), (QStringList{"R1", "New"}));
    EXPECT_EQ(numbers(), (std::vector<std::int64_t>{0, 1}));
}

TEST_F(PanelEditorTest, TheRequestSheetOffersEnabledWriteRequestsNotOnThePanel) {
    auto* panel = store.panel(QStringLiteral("P"));
    // Already an item on the panel, so not offered.
    store.item(panel, store.request(QStringLiteral("Already an item")), nullptr, 0);
    // Being a step of a macro that is on the panel does not count as being on the panel, so this
    // request is offered.
    auto* inMacro = store.request(QStringLiteral("Only in a Macro on the panel"));
    auto* macro = store.macro(QStringLiteral("M"));
    store.step(macro, inMacro, 0);
    store.item(panel, nullptr, macro, 1);
    // A request without a device is still offered, and its row is captioned No Device assigned.
    store.request(QStringLiteral("Without Device"))->setDevice(nullptr);
    // A disabled write is not offered.
    store.request(QStringLiteral("Disabled"), QStringLiteral("Write"), false);
    // With function Read it is not offered; the sheet lists write requests.
    store.request(QStringLiteral("Read"), QStringLiteral("Read"));
    // An empty function keeps the request out.
    store.request(QStringLiteral("No Function"), QString());
    edit(panel);

    AddRequestSheet& sheet = openRequestSheet();
    // Window modal: while it is open, the sheet blocks input to the panel form's window.
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Add Requests"));
    EXPECT_GE(sheet.minimumWidth(), 450);
    EXPECT_GE(sheet.minimumHeight(), 350);
    const QStringList expected{"Only in a Macro on the panel", "Without Device"};
    EXPECT_EQ(shownRows(sheet), expected);
    // The sheet's candidate list and its rows agree: two candidates, two rows.
    ASSERT_EQ(sheet.availableRequests().size(), 2);
    const auto* row = static_cast<PanelSheetRow*>(sheet.rows().last());
    EXPECT_EQ(row->nameColumn()->captionLabel()->text(), QStringLiteral("No Device assigned"));
    EXPECT_EQ(row->addButton()->toolTip(), QStringLiteral("Add Request to Panel"));
    EXPECT_EQ(Symbols::tagOf(row->addButton()), QStringLiteral("plus.circle"));
    // Letting events run a while lets the layout settle before the screenshot.
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&sheet, "panel-request-sheet");
}

TEST_F(PanelEditorTest, TheMacroSheetOffersEnabledMacrosOfWritesNotOnThePanel) {
    auto* panel = store.panel(QStringLiteral("P"));
    // A macro with no steps is offered.
    store.macro(QStringLiteral("No steps"));
    // A macro whose only step is a disabled write is still offered; the macro itself is enabled.
    store.step(store.macro(QStringLiteral("Disabled Request")),
               store.request(QStringLiteral("Off"), QStringLiteral("Write"), false), 0);
    // One read step keeps the whole macro out, even next to a write.
    auto* mixed = store.macro(QStringLiteral("Write then read"));
    store.step(mixed, store.request(QStringLiteral("W")), 0);
    store.step(mixed, store.request(QStringLiteral("R"), QStringLiteral("Read")), 1);
    // A step whose request has no function keeps the macro out.
    store.step(store.macro(QStringLiteral("No Function")),
               store.request(QStringLiteral("N"), QString()), 0);
    // A disabled macro, like one already on the panel below, is not offered.
    store.macro(QStringLiteral("Disabled Macro"), false);
    store.item(panel, nullptr, store.macro(QStringLiteral("On the panel")), 0);
    edit(panel);

    AddPanelMacroSheet& sheet = openMacroSheet();
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Add Macros"));
    EXPECT_EQ(shownRows(sheet), (QStringList{"Disabled Request", "No steps"}));
    EXPECT_EQ(sheet.availableMacros().size(), 2);
    const auto* row = static_cast<PanelSheetRow*>(sheet.rows().first());
    // Disabled Request's row carries no caption, unlike the device caption on request rows.
    EXPECT_TRUE(row->nameColumn()->captionLabel()->isHidden());
    EXPECT_EQ(row->addButton()->toolTip(), QStringLiteral("Add Macro to Panel"));
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&sheet, "panel-macro-sheet");
}

TEST_F(PanelEditorTest, OnlyThePlusButtonAddsAndNothingAnswersReturn) {
    auto* panel = store.panel(QStringLiteral("P"));
    store.request(QStringLiteral("Write"));
    store.macro(QStringLiteral("Macro"));
    edit(panel);

    struct Sheet {
        const char* name;
        std::function<AddMemberSheet&()> open;
        const char* emptyText;
    };
    const Sheet sheets[] = {
        {"requests", [&]() -> AddMemberSheet& { return openRequestSheet(); },
         "There are no available Requests to add."},
        {"macros", [&]() -> AddMemberSheet& { return openMacroSheet(); },
         "There are no available Macros to add."},
    };
    // Both sheets run on the same form, so the second pass starts with one item already added:
    // before is 0, then 1.
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.name);
        const qsizetype before = items().sortedItems().size();
        AddMemberSheet& sheet = s.open();
        ASSERT_EQ(sheet.rows().size(), 1);
        auto* row = static_cast<PanelSheetRow*>(sheet.rows().first());

        // A click on the row beside its button, and Return anywhere, do nothing.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, row->height() / 2));
        // Clicks on the row beside its button and on its name label must not add.
        QTest::mouseClick(row->nameColumn()->nameLabel(), Qt::LeftButton);
        // Return is tried on the add button and on Done, each given focus first; neither adds an
        // item nor closes the sheet.
        for (QWidget* focus :
             {static_cast<QWidget*>(row->addButton()), static_cast<QWidget*>(sheet.doneButton())}) {
            showAndFocus(sheet, focus);
            QTest::keyClick(focus, Qt::Key_Return);
        }
        runEventsFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(items().sortedItems().size(), before);

        // The button adds once, also when clicked again before its row has
        // gone; the sheet stays open and the placeholder follows.
        QTest::mouseClick(row->addButton(), Qt::LeftButton);
        // The second click reaches the same row before that row has gone; the count rising by only
        // one shows the repeat is ignored.
        QTest::mouseClick(row->addButton(), Qt::LeftButton);
        EXPECT_EQ(items().sortedItems().size(), before + 1);
        // The new item's number is the item count before it: 0 for Write, 1 for Macro.
        EXPECT_EQ(items().sortedItems().last()->sequence(), before);
        EXPECT_TRUE(sheet.isVisible());
        // The only candidate is now on the panel, so once its row goes the sheet shows its
        // placeholder.
        EXPECT_TRUE(waitUntil([&] { return sheet.isShowingPlaceholder(); }));
        QStringList texts;
        // Only visible labels are collected, so a hidden empty text would not count.
        for (const QLabel* label : sheet.findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts.append(label->text());
            }
        }
        EXPECT_TRUE(texts.contains(QString::fromLatin1(s.emptyText)))
            << texts.join('|').toStdString();

        // Done closes the sheet, and the manager no longer reports either sheet as showing.
        sheet.doneButton()->click();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(items().isShowingAddRequest());
        EXPECT_FALSE(items().isShowingAddMacro());
    }
    // Write was added in the first pass at 0 and Macro in the second at 1.
    EXPECT_EQ(itemNames(), (QStringList{"Write", "Macro"}));
}

TEST_F(PanelEditorTest, AMacroDeletedElsewhereTakesItsRowsAwayWhileASheetIsOpen) {
    auto* panel = store.panel(QStringLiteral("P"));
    auto* gone = store.macro(QStringLiteral("Deleted elsewhere"));
    auto* offered = store.macro(QStringLiteral("Offered"));
    store.item(panel, store.request(QStringLiteral("Kept")), nullptr, 0);
    store.item(panel, nullptr, gone, 1);
    edit(panel);
    AddPanelMacroSheet& sheet = openMacroSheet();
    // Deleted elsewhere is already an item, so Offered is the one row shown.
    ASSERT_EQ(shownRows(sheet), QStringList{"Offered"});

    // Both macros are deleted directly in the context while the sheet is still open.
    store.context().deleteObject(gone);
    store.context().deleteObject(offered);
    // Adding the deleted Offered macro creates no item, and the item for the deleted macro leaves
    // the list.
    sheet.addMacro(*offered);
    EXPECT_EQ(itemNames(), QStringList{"Kept"});
    // Rows on both sides catch up later: one item row is left and the sheet has no rows.
    EXPECT_TRUE(waitUntil([&] { return items().rows().size() == 1 && sheet.rows().isEmpty(); }));
    // The context still saves after the deletions and the add attempt.
    EXPECT_TRUE(store.context().save());
}

TEST_F(PanelEditorTest, ThePanelManagerShowsTheSelectedPanelsForm) {
    auto* panel = store.panel(QStringLiteral("Pumps"));
    store.item(panel, store.request(QStringLiteral("Start pump")), nullptr, 0);
    store.item(panel, nullptr, store.macro(QStringLiteral("Flush")), 1);
    WriteRequestPanels window(store.context());
    window.resize(900, 520);
    window.show();
    // Selecting the panel makes the window show a WriteRequestPanel for it; the cast gives null
    // for any other kind of form.
    window.select(panel);
    auto* shown = qobject_cast<WriteRequestPanel*>(window.form());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(&shown->panel(), panel);
    // The shown form lists both items, a request and a macro.
    EXPECT_EQ(shown->itemManager()->rows().size(), 2);
    runEventsFor(std::chrono::milliseconds(50));
    saveScreenshot(&window, "panel-manager");
}

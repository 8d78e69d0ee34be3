/*
 * Runs the same checks over four record manager windows (devices, requests, macros, panels), each
 * described by a ManagerCase that bundles its texts, its log messages and lambdas to open the
 * window and to make, identify, name, rename and check its records. Before each test the
 * parameterized fixture empties a debug-level log and opens the window on a fresh store's main
 * context; records made through record() are saved at once, and stored() reads back through a
 * second context so a test sees only what reached the file. Tests act through button clicks, row
 * clicks and select(), swap the window's saver for one that fails, and then compare listed names,
 * selection, pending changes and parsed log lines. A plain fixture, ManagerStoreTest, covers
 * locale sorting, cascading deletes and a store locked by another SQLite connection.
 */
#include "editors/DetailColumn.h"
#include "editors/Devices.h"
#include "editors/Macros.h"
#include "editors/PropertyBinding.h"
#include "editors/RecordSidebar.h"
#include "editors/Requests.h"
#include "editors/WriteRequestPanels.h"

#include "ManagerTestSupport.h"
#include "support/WidgetTestSupport.h"
#include "widgets/Symbols.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>

using namespace DBSchemaV1;

namespace {

// What the four managers share, and the texts and records that set them apart.
struct ManagerCase {
    // Label of the case: PrintTo, the instantiation's name generator and the screenshot file names
    // all use it.
    const char* entity;
    QString heading;
    QString addLabel;
    QString deleteLabel;
    QString hint;
    QString navigationTitle;
    QString sceneTitle;
    // Expected component field of every log line the window writes.
    QString component;
    // Name every record made by the add button carries, as the sidebar lists it.
    QString newName;
    // The six log texts: add before, failed, succeeded; delete before, failed, succeeded.
    std::array<QString, 6> log;
    // Returns a new window; the fixture takes ownership of it in a unique_ptr.
    std::function<RecordManagerWindow*(DBModelContext&, FileLogger&)> open;
    // Creates a record in the given context without saving it; record() does the save.
    std::function<DBEntity*(DBModelContext&, const QString& name)> make;
    std::function<QUuid(const DBEntity&)> identifier;
    std::function<QString(const DBEntity&)> name;
    std::function<void(DBEntity&, const QString&)> rename;
    // Checks the values a new record starts with.
    std::function<void(const DBEntity&)> checkNew;
    // Passed to fetchEntities so stored() and the delete-elsewhere test read back only this case's
    // records.
    DBEntityKind kind;
};

// gtest prints the parameter with this in failure messages and test listings; only the label is
// printed, since the struct is mostly std::function members.
void PrintTo(const ManagerCase& c, std::ostream* out) {
    *out << c.entity;
}

// Unchecked downcast: a case's lambdas are only applied to records of that case's own kind.
template <class T> const T& as(const DBEntity& e) {
    return static_cast<const T&>(e);
}

// Function-local static built on first use, so ValuesIn and every test share one vector.
const std::vector<ManagerCase>& managerCases() {
    static const std::vector<ManagerCase> cases{
        {"Device",
         "Devices",
         "Add Modbus device",
         "Delete Modbus device",
         "Select an Modbus device from the List on the left",
         "Device",
         "Modbus device manager",
         "DevicesView",
         "New Device",
         {"Attempting to add new Device: ", "Insert of new Device failed: ",
          "Addition of new Device was successful: ", "Attempting delete of device: ",
          "Delete of device failed: ", "Deletion of device successfull: "},
         [](DBModelContext& c, FileLogger& l) { return new Devices(c, l); },
         [](DBModelContext& c, const QString& n) {
             return c.create<DBModelDevice>(n, QStringLiteral("10.0.0.1"), 502, 1);
         },
         [](const DBEntity& e) { return as<DBModelDevice>(e).deviceID(); },
         [](const DBEntity& e) { return as<DBModelDevice>(e).name(); },
         [](DBEntity& e, const QString& n) { static_cast<DBModelDevice&>(e).setName(n); },
         [](const DBEntity& e) {
             const auto& d = as<DBModelDevice>(e);
             // These are the values the add button gives a new device, not the ones make() passes.
             EXPECT_EQ(d.modBusEndpoint(), QStringLiteral("192.168.1.200"));
             EXPECT_EQ(d.modBusTCPPort(), 502);
             EXPECT_EQ(d.modBusTCPUnit(), 1);
             EXPECT_TRUE(d.requests().isEmpty());
         },
         DBEntityKind::device},
        {"Request",
         "Requests",
         "Add Modbus request",
         "Delete Modbus Request",
         "Select a Modbus Request from the List on the left",
         "Request",
         "Modbus Request manager",
         "Requests",
         "New Request",
         {"Attempting to add new Request: ", "Insert of new Request failed: ",
          "Addition of new Request was successful: ", "Attempting delete of Request: ",
          "Delete of Request failed: ", "Deletion of Request successfull: "},
         [](DBModelContext& c, FileLogger& l) { return new Requests(c, l); },
         [](DBModelContext& c, const QString& n) {
             return c.create<DBModelRequest>(true, QStringLiteral("R"), n);
         },
         [](const DBEntity& e) { return as<DBModelRequest>(e).requestID(); },
         [](const DBEntity& e) { return as<DBModelRequest>(e).name(); },
         [](DBEntity& e, const QString& n) { static_cast<DBModelRequest&>(e).setName(n); },
         [](const DBEntity& e) {
             const auto& r = as<DBModelRequest>(e);
             EXPECT_TRUE(r.enabled());
             // A new request's short name is the same text as its new name.
             EXPECT_EQ(r.shortName(), QStringLiteral("New Request"));
             // A new request is linked to no device and no function.
             EXPECT_EQ(r.device(), nullptr);
             EXPECT_EQ(r.function(), nullptr);
             EXPECT_EQ(r.modBusRegisterQuantity(), 1);
         },
         DBEntityKind::request},
        {"Macro",
         "Macros",
         "Add Modbus Macro",
         "Delete Modbus Macro",
         "Select a Macro from the List on the left",
         "Macro",
         "Macro manager",
         "Macros",
         "New Macro",
         {"Attempting to add new Macro: ", "Insert of new Macro failed: ",
          "Addition of new Macro was successful: ", "Attempting delete of Macro: ",
          "Delete of Macro failed: ", "Deletion of Macro successfull: "},
         [](DBModelContext& c, FileLogger& l) { return new Macros(c, l); },
         [](DBModelContext& c, const QString& n) {
             return c.create<DBModelMacro>(n, QStringLiteral("M"), QString(), true);
         },
         [](const DBEntity& e) { return as<DBModelMacro>(e).macroID(); },
         [](const DBEntity& e) { return as<DBModelMacro>(e).name(); },
         [](DBEntity& e, const QString& n) { static_cast<DBModelMacro&>(e).setName(n); },
         [](const DBEntity& e) {
             const auto& m = as<DBModelMacro>(e);
             EXPECT_EQ(m.shortName(), QStringLiteral("New Macro"));
             EXPECT_EQ(m.descriptiveText(), QString());
             EXPECT_TRUE(m.enabled());
         },
         DBEntityKind::macro},
        {"Panel",
         "Panels",
         "Add Panel",
         "Delete Panel",
         "Select a Panel from the List on the left",
         "Write Request Panel",
         "Panel manager",
         "Panels",
         "New Panel",
         {"Attempting to add new Panel: ", "Insert of new Panel failed: ",
          "Addition of new Panel was successful: ", "Attempting delete of Panel: ",
          "Delete of Panel failed: ", "Deletion of Panel successfull: "},
         [](DBModelContext& c, FileLogger& l) { return new WriteRequestPanels(c, l); },
         [](DBModelContext& c, const QString& n) { return c.create<DBModelPanel>(n, true); },
         [](const DBEntity& e) { return as<DBModelPanel>(e).panelID(); },
         [](const DBEntity& e) { return as<DBModelPanel>(e).name(); },
         [](DBEntity& e, const QString& n) { static_cast<DBModelPanel&>(e).setName(n); },
         [](const DBEntity& e) { EXPECT_TRUE(as<DBModelPanel>(e).enabled()); },
         DBEntityKind::panel},
    };
    return cases;
}

// A saver that always fails with an ioError carrying "boom"; the log tests expect that text after
// the "failed" message prefix.
DBStatus boom() {
    return DBError{DBError::Kind::ioError, QStringLiteral("boom")};
}

class ManagerWindowTest : public ::testing::TestWithParam<ManagerCase> {
protected:
    // The log is emptied and set to debug before the window exists, so every line the window
    // writes lands in the fresh file.
    void SetUp() override {
        log.configure(true, enumLogLevel::debug);
        window.reset(GetParam().open(store.context(), log.logger));
    }

    // Records made and saved before the window is looked at.
    DBEntity* record(const QString& name) {
        // Called after SetUp, so the window is already open: tests that list these records show
        // the sidebar picking up records added to the context later.
        DBEntity* made = GetParam().make(store.context(), name);
        EXPECT_TRUE(store.context().save());
        return made;
    }

    QStringList listed() const { return listedNames(*window); }

    // A fresh context from the same container sees only what was saved, not the main context's
    // pending changes; e.g. after a failed delete Beta is still found here.
    QList<DBEntity*> stored() {
        auto other = store.container().makeContext();
        auto all = other->fetchEntities(GetParam().kind, {}, {}, std::nullopt);
        EXPECT_TRUE(all);
        QList<DBEntity*> out = all ? all.value() : QList<DBEntity*>();
        // The returned pointers belong to that context, so it must outlive the test's use of them.
        others.push_back(std::move(other)); // keeps the objects alive
        return out;
    }
    QStringList storedNames() {
        QStringList names;
        for (DBEntity* e : stored()) {
            names << GetParam().name(*e);
        }
        // Sorted so comparisons do not depend on fetch order.
        names.sort();
        return names;
    }

    void selectRow(const QString& name) { clickRow(*window, name); }

    // isVisibleTo rather than isVisible, so the answer is the same whether or not the window
    // itself has been shown.
    bool deleteShown() const { return window->deleteButton()->isVisibleTo(window.get()); }

    EditorStore store;
    TestLog log;
    std::unique_ptr<RecordManagerWindow> window;
    std::vector<std::unique_ptr<DBModelContext>> others;
};

} // namespace

TEST_P(ManagerWindowTest, OpensWithTheHintAndOnlyTheAddButton) {
    const ManagerCase& c = GetParam();
    window->show();
    EXPECT_EQ(window->windowTitle(), c.navigationTitle);
    EXPECT_EQ(window->accessibleName(), c.sceneTitle);
    EXPECT_EQ(window->sidebar()->heading()->text(), c.heading);
    EXPECT_TRUE(window->sidebar()->heading()->font().bold());
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());

    // Looking the button up by accessible name and comparing it with addButton() proves the label
    // sits on that very button.
    QToolButton* add = findByAccessibleName<QToolButton>(window.get(), c.addLabel);
    ASSERT_EQ(add, window->addButton());
    EXPECT_EQ(add->toolTip(), c.addLabel);
    EXPECT_EQ(Symbols::tagOf(add), QStringLiteral("plus"));
    QToolButton* remove = findByAccessibleName<QToolButton>(window.get(), c.deleteLabel);
    ASSERT_EQ(remove, window->deleteButton());
    EXPECT_EQ(Symbols::tagOf(remove), QStringLiteral("trash"));
    // With nothing selected only the add button is offered.
    EXPECT_FALSE(deleteShown());

    QLabel* hint = window->detail()->hint();
    EXPECT_EQ(hint->text(), c.hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->textFormat(), Qt::PlainText);
    // The screenshot is taken after the layout has had time to settle.
    runEventsFor(std::chrono::milliseconds(100)); // the layout settles
    saveScreenshot(window.get(), QStringLiteral("manager-%1-empty").arg(c.entity));
}

TEST_P(ManagerWindowTest, AddingTwiceListsTwoNewRecordsAndSelectsNeither) {
    const ManagerCase& c = GetParam();
    window->addButton()->click();
    window->addButton()->click();

    // Both adds give the same name, so the list shows it twice; neither add selects its record.
    EXPECT_EQ(listed(), QStringList({c.newName, c.newName}));
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());
    // hasChanges stays false and a second context finds both records, so each add saved at once.
    EXPECT_FALSE(store.context().hasChanges()) << "an add saves at once";
    EXPECT_EQ(storedNames(), QStringList({c.newName, c.newName}));
    for (DBEntity* e : window->sidebar()->records()->entities()) {
        c.checkNew(*e);
    }
    const auto entities = window->sidebar()->records()->entities();
    // Equal names, yet each record gets its own identifier.
    EXPECT_NE(c.identifier(*entities.at(0)), c.identifier(*entities.at(1)));
}

TEST_P(ManagerWindowTest, AddKeepsTheSelectedRecordAndItsForm) {
    const ManagerCase& c = GetParam();
    DBEntity* zeta = record(QStringLiteral("Zeta"));
    int built = 0;
    // Counts form builds; a count of 1 after the add shows the form was kept, not rebuilt.
    window->setFormFactory([&built](DBEntity&) {
        ++built;
        return new QLineEdit;
    });
    window->show();
    selectRow(QStringLiteral("Zeta"));
    ASSERT_EQ(window->selection(), zeta);
    ASSERT_TRUE(deleteShown());
    QPointer<QWidget> form = window->form();
    ASSERT_NE(form, nullptr);

    // The new record is inserted above Zeta, so the selection must follow Zeta from row 0 to row 1
    // with only that one row selected.
    window->addButton()->click(); // "New ..." sorts above "Zeta"
    EXPECT_EQ(listed(), QStringList({c.newName, QStringLiteral("Zeta")}));
    EXPECT_EQ(window->selection(), zeta);
    EXPECT_EQ(window->list()->currentIndex().row(), 1);
    EXPECT_EQ(window->list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(window->form(), form.data());
    EXPECT_EQ(built, 1);
    runEventsFor(std::chrono::milliseconds(100)); // the layout settles
    saveScreenshot(window.get(), QStringLiteral("manager-%1-selected").arg(c.entity));
}

TEST_P(ManagerWindowTest, RenamesResortTheListAndKeepTheSelectionAndTheTyping) {
    const ManagerCase& c = GetParam();
    DBEntity* alpha = record(QStringLiteral("Alpha"));
    record(QStringLiteral("Mid"));
    record(QStringLiteral("Zeta"));
    int built = 0;
    // The form is a single line edit bound to the record's name through the case's getter and
    // setter.
    window->setFormFactory([&built, &c](DBEntity& r) {
        ++built;
        auto* field = new QLineEdit;
        field->setAccessibleName(QStringLiteral("Name"));
        // The update callback sets the text only when it differs, so an echo of the user's own
        // typing does not replace the text being edited.
        auto* name = bindValue(field, r, "name", c.name, c.rename, [field](const QString& v) {
            if (field->text() != v) {
                field->setText(v);
            }
        });
        // textEdited fires only for user edits, not for setText, so updates coming from the record
        // do not loop back into setValue.
        QObject::connect(field, &QLineEdit::textEdited, name,
                         [name](const QString& v) { name->setValue(v); });
        return field;
    });
    window->show();
    // The window must be active before focus and key clicks can reach the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    selectRow(QStringLiteral("Alpha"));
    auto* field = qobject_cast<QLineEdit*>(window->form());
    ASSERT_NE(field, nullptr);

    // Typed in the form: the list re-sorts as the user types, the field keeps the focus.
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // Selecting all makes the typed text replace "Alpha" instead of being added to it.
    field->selectAll();
    // Each keystroke renames the record; the final "Omega" sorts between Mid and Zeta, so the
    // selected row moves from 0 to 1 while the field keeps the focus.
    QTest::keyClicks(field, QStringLiteral("Omega"));
    EXPECT_EQ(c.name(*alpha), QStringLiteral("Omega"));
    EXPECT_EQ(listed(), QStringList({"Mid", "Omega", "Zeta"}));
    EXPECT_EQ(window->selection(), alpha);
    EXPECT_EQ(window->list()->currentIndex().row(), 1);
    EXPECT_EQ(window->form(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Omega"));

    // Made elsewhere (another window): the same.
    c.rename(*alpha, QStringLiteral("Zz top"));
    EXPECT_EQ(listed(), QStringList({"Mid", "Zeta", "Zz top"}));
    EXPECT_EQ(window->selection(), alpha);
    EXPECT_EQ(window->list()->currentIndex().row(), 2);
    EXPECT_EQ(field->text(), QStringLiteral("Zz top"));
    // Neither kind of rename rebuilt the form.
    EXPECT_EQ(built, 1);
}

TEST_P(ManagerWindowTest, DeleteReturnsToTheHintAndIsStored) {
    record(QStringLiteral("Alpha"));
    DBEntity* gone = record(QStringLiteral("Beta"));
    window->setFormFactory([](DBEntity&) { return new QLineEdit; });
    window->show();
    selectRow(QStringLiteral("Beta"));
    ASSERT_EQ(window->selection(), gone);
    // QPointer turns null once the form widget is destroyed, which may happen only after the click
    // returns; hence the waitUntil below.
    QPointer<QWidget> form = window->form();

    window->deleteButton()->click();
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(listed(), QStringList({"Alpha"}));
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());
    EXPECT_FALSE(deleteShown());
    EXPECT_TRUE(waitUntil([&] { return form.isNull(); }));
    // No pending changes: the delete was saved by the window's own saver.
    EXPECT_FALSE(store.context().hasChanges());

    // Reopening and reading through a new context shows the deletion reached the file.
    store.reopen();
    EXPECT_EQ(storedNames(), QStringList({"Alpha"}));
}

TEST_P(ManagerWindowTest, AFailedDeleteLeavesTheListsAndStaysPending) {
    DBEntity* gone = record(QStringLiteral("Beta"));
    window->setFormFactory([](DBEntity&) { return new QLineEdit; });
    window->show();
    selectRow(QStringLiteral("Beta"));
    // Set after the row is selected, so only the delete's save fails.
    window->setSaver(boom);

    window->deleteButton()->click();
    // The delete still happens in memory: record marked deleted, list empty, form gone; only the
    // save failed.
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window->isShowingHint());
    EXPECT_EQ(window->form(), nullptr);
    EXPECT_TRUE(store.context().hasChanges()) << "the delete is pending";
    // A second context still finds Beta, because nothing was written.
    EXPECT_EQ(storedNames(), QStringList({"Beta"}));

    // The automatic saving stores it later.
    ASSERT_TRUE(store.context().save());
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_P(ManagerWindowTest, ARecordDeletedInAnotherContextGivesWayToTheHint) {
    const ManagerCase& c = GetParam();
    DBEntity* shown = record(QStringLiteral("Beta"));
    window->setFormFactory([](DBEntity&) { return new QLineEdit; });
    // The window is never shown here; the click still selects the row.
    selectRow(QStringLiteral("Beta"));
    ASSERT_NE(window->form(), nullptr);

    auto other = store.container().makeContext();
    auto all = other->fetchEntities(c.kind, {}, {}, std::nullopt);
    ASSERT_TRUE(all);
    // Exactly one record exists, so first() is the one shown in the window.
    ASSERT_EQ(all.value().size(), 1);
    other->deleteObject(all.value().first());
    ASSERT_TRUE(other->save());

    // After the other context saves, the main context's object reports itself deleted and the
    // window drops its selection and form.
    EXPECT_TRUE(shown->isDeleted());
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_TRUE(window->isShowingHint());
    EXPECT_EQ(window->form(), nullptr);
}

TEST_P(ManagerWindowTest, LogLinesFollowTheLoggersLevel) {
    const ManagerCase& c = GetParam();
    struct Row {
        const char* what;
        bool enabled;
        enumLogLevel level;
        bool debugLines;
        bool errorLines;
    };
    // Debug level gives debug and error lines, info level keeps only the errors, a disabled logger
    // writes none; each row runs the same four actions: successful add, failed add, successful
    // delete, failed delete.
    const Row rows[] = {
        {"debug", true, enumLogLevel::debug, true, true},
        {"info", true, enumLogLevel::info, false, true},
        {"off", false, enumLogLevel::debug, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reconfiguring empties the file, so each row compares only its own lines.
        log.configure(row.enabled, row.level);
        DBEntity* deleted = record(QStringLiteral("Deleted"));
        DBEntity* kept = record(QStringLiteral("Kept"));
        // Snapshot of the listed records, so the records added below can be found as the ones not
        // in it.
        const auto before = window->sidebar()->records()->entities();
        const auto added = [&]() -> DBEntity* {
            for (DBEntity* e : window->sidebar()->records()->entities()) {
                if (!before.contains(e)) {
                    return e;
                }
            }
            return nullptr;
        };
        const auto text = [&](DBEntity* e) {
            const QString id = RecordKeeper::logText(c.identifier(*e));
            // The log text of an identifier is the braceless UUID in upper case: 32 hex digits and
            // 4 hyphens make 36 characters.
            EXPECT_EQ(id, c.identifier(*e).toString(QUuid::WithoutBraces).toUpper());
            EXPECT_EQ(id.size(), 36);
            return id;
        };

        // The saver saves the test's store context, so the add is stored for real.
        window->setSaver([&] { return store.context().save(); });
        window->addButton()->click();
        DBEntity* first = added();
        ASSERT_NE(first, nullptr);
        const QString u1 = text(first);

        window->setSaver(boom);
        window->addButton()->click();
        // The record of the failed add is still listed; it is the one that is neither in the
        // snapshot nor the first add.
        const QString u2 = [&] {
            for (DBEntity* e : window->sidebar()->records()->entities()) {
                if (!before.contains(e) && e != first) {
                    return text(e);
                }
            }
            return QString();
        }();

        window->setSaver([&] { return store.context().save(); });
        // Taken before the delete, while the record can still be read.
        const QString u3 = text(deleted);
        window->select(deleted);
        window->deleteButton()->click();

        window->setSaver(boom);
        const QString u4 = text(kept);
        window->select(kept);
        window->deleteButton()->click();

        const QString debug = QStringLiteral("DEBUG");
        const QString error = QStringLiteral("ERROR");
        const QString body = QStringLiteral("body");
        std::vector<LogLine> expected;
        // Adds a line only when this row's flag wants it; every expected line names the function
        // "body".
        const auto expect = [&](bool wanted, const QString& level, const QString& message) {
            if (wanted) {
                expected.push_back({level, c.component, body, message});
            }
        };
        // Expected order: add attempt and success, add attempt and failure, delete attempt and
        // success, delete attempt and failure; the success lines carry the exact trailing
        // characters the windows write, a closing parenthesis after an add and a space after a
        // delete.
        expect(row.debugLines, debug, c.log[0] + u1);
        expect(row.debugLines, debug, c.log[2] + u1 + ")");
        expect(row.debugLines, debug, c.log[0] + u2);
        // A failed save logs the saver's error text in place of the identifier, and no success
        // line follows.
        expect(row.errorLines, error, c.log[1] + "boom");
        expect(row.debugLines, debug, c.log[3] + u3);
        expect(row.debugLines, debug, c.log[5] + u3 + " ");
        expect(row.debugLines, debug, c.log[3] + u4);
        expect(row.errorLines, error, c.log[4] + "boom");
        // lines() flushes the logger first and records a test failure for any line it cannot
        // parse.
        EXPECT_EQ(log.lines(), expected);

        // The failed delete: hint shown, still pending.
        EXPECT_TRUE(window->isShowingHint());
        // As with the failed add, the failed delete is done in memory and left pending.
        EXPECT_TRUE(kept->isDeleted());
        EXPECT_TRUE(store.context().hasChanges());
        window->setSaver([&] { return store.context().save(); });
        // Writes the pending delete and the failed add, then every listed record is deleted and
        // saved, so the next row starts again with only its own Deleted and Kept.
        ASSERT_TRUE(store.context().save());
        for (DBEntity* e : window->sidebar()->records()->entities()) {
            store.context().deleteObject(e);
        }
        ASSERT_TRUE(store.context().save());
    }
}

// Each instance is named after its case, e.g. the suffix "Device".
INSTANTIATE_TEST_SUITE_P(Managers, ManagerWindowTest, ::testing::ValuesIn(managerCases()),
                         [](const auto& info) { return std::string(info.param.entity); });

namespace {

// Store and logger without a window; each test builds the window it needs on the stack.
class ManagerStoreTest : public ::testing::Test {
protected:
    EditorStore store;
    TestLog log;
};

// Reads the sidebar's rows top to bottom, like listedNames, for any RecordManagerWindow.
QStringList names(const RecordManagerWindow& window) {
    QStringList out;
    const auto* model = window.sidebar()->records();
    for (int row = 0; row < model->rowCount(); ++row) {
        out << model->index(row).data().toString();
    }
    return out;
}

} // namespace

TEST_F(ManagerStoreTest, NamesSortAsTheLocaleSortsThemAndEqualNamesKeepTheirOrder) {
    const QLocale previous;
    // A fixed locale makes the expected order hold on any machine; the scope guard puts the
    // previous default back even when a check fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    auto& context = store.context();
    auto* first = context.create<DBModelPanel>(QStringLiteral("same"), true);
    context.create<DBModelPanel>(QStringLiteral("gamma"), true);
    context.create<DBModelPanel>(QStringLiteral("Beta"), true);
    auto* second = context.create<DBModelPanel>(QStringLiteral("same"), true);
    context.create<DBModelPanel>(QStringLiteral("alpha"), true);
    WriteRequestPanels window(context, log.logger);

    // Sorted case-insensitively: in plain code-point order "Beta" would come before "alpha" and
    // "gamma".
    EXPECT_EQ(names(window), QStringList({"alpha", "Beta", "gamma", "same", "same"}));
    const auto rows = window.sidebar()->records()->entities();
    // The two equal names keep the order in which the records were created.
    EXPECT_EQ(rows.at(3), first);
    EXPECT_EQ(rows.at(4), second);
    // A change of anything else keeps the two where they were.
    first->setEnabled(false);
    second->setEnabled(false);
    EXPECT_EQ(window.sidebar()->records()->entities(), rows);
}

TEST_F(ManagerStoreTest, DeletingARequestRemovesItsStepsAndItemsAndLeavesTheGaps) {
    auto& context = store.context();
    auto* kept = context.create<DBModelRequest>(true, QStringLiteral("K"), QStringLiteral("Kept"));
    auto* gone = context.create<DBModelRequest>(true, QStringLiteral("G"), QStringLiteral("Gone"));
    auto* macro =
        context.create<DBModelMacro>(QStringLiteral("M"), QStringLiteral("M"), QString(), true);
    auto* panel = context.create<DBModelPanel>(QStringLiteral("P"), true);
    // Sequences 0 and 2 point at Kept and sequence 1 at Gone, in both the macro and the panel.
    for (int sequence = 0; sequence < 3; ++sequence) {
        DBModelRequest* request = sequence == 1 ? gone : kept;
        context.create<DBModelMacroRequest>(macro, request, 100, sequence);
        context.create<DBModelPanelItem>(panel, request, nullptr, sequence);
    }
    ASSERT_TRUE(context.save());

    Requests window(context, log.logger);
    window.select(gone);
    ASSERT_EQ(window.selectedRequest(), gone);
    // No saver is set here, so this is the window's own saver; the reopen below shows it wrote the
    // delete.
    window.deleteButton()->click();

    // Sorted so the check does not depend on the order a relationship returns its members.
    const auto sequences = [](const auto& members) {
        QList<qint64> out;
        for (const auto* m : members) {
            out << m->sequence();
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Only the step and the item at sequence 1 are removed; the others keep 0 and 2 and are not
    // renumbered.
    EXPECT_EQ(sequences(macro->macrosRequests()), QList<qint64>({0, 2}));
    EXPECT_EQ(sequences(panel->items()), QList<qint64>({0, 2}));

    store.reopen();
    auto macros = store.context().fetch<DBModelMacro>();
    auto panels = store.context().fetch<DBModelPanel>();
    ASSERT_TRUE(macros && panels);
    EXPECT_EQ(sequences(macros.value().first()->macrosRequests()), QList<qint64>({0, 2}));
    EXPECT_EQ(sequences(panels.value().first()->items()), QList<qint64>({0, 2}));
}

// A macro delete removes its own step and the panel item that points at the macro, but not the
// item that points at the request.
TEST_F(ManagerStoreTest, DeletingAMacroOrAPanelRemovesWhatHangsOnIt) {
    auto& context = store.context();
    auto* request = context.create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
    auto* macro =
        context.create<DBModelMacro>(QStringLiteral("M"), QStringLiteral("M"), QString(), true);
    auto* panel = context.create<DBModelPanel>(QStringLiteral("P"), true);
    auto* step = context.create<DBModelMacroRequest>(macro, request, 0, 0);
    auto* macroItem = context.create<DBModelPanelItem>(panel, nullptr, macro, 0);
    auto* requestItem = context.create<DBModelPanelItem>(panel, request, nullptr, 1);
    ASSERT_TRUE(context.save());

    Macros macros(context, log.logger);
    macros.select(macro);
    macros.deleteButton()->click();
    EXPECT_TRUE(step->isDeleted());
    EXPECT_TRUE(macroItem->isDeleted());
    EXPECT_FALSE(requestItem->isDeleted());

    WriteRequestPanels panels(context, log.logger);
    panels.select(panel);
    // A panel delete removes its remaining item but not the request that item pointed at.
    panels.deleteButton()->click();
    EXPECT_TRUE(requestItem->isDeleted());
    EXPECT_FALSE(request->isDeleted());
    // No pending changes: both deletes were saved by the windows.
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(ManagerStoreTest, ALockedStoreFailsTheAddWhichIsStoredOnceTheLockGoes) {
    log.configure(true, enumLogLevel::debug);
    Devices window(store.context(), log.logger);
    {
        // A second connection to the same file; EXCLUSIVE keeps the store from writing, and its 50
        // ms busy wait makes the add's save fail quickly instead of waiting.
        QSqlDatabase locker =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(store.path());
        ASSERT_TRUE(locker.open());
        QSqlQuery lock(locker);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        window.addButton()->click();
        const auto lines = log.lines();
        // One debug attempt line, then the error line whose message goes on past the prefix with
        // the driver's error text.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].level, QStringLiteral("ERROR"));
        EXPECT_TRUE(lines[1].message.startsWith(QStringLiteral("Insert of new Device failed: ")));
        EXPECT_GT(lines[1].message.size(), QStringLiteral("Insert of new Device failed: ").size());
        // The failed add still lists the new record.
        EXPECT_EQ(names(window), QStringList({"New Device"}));

        // Rolling back, finishing the query and closing the connection release the lock before the
        // objects go out of scope.
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        locker.close();
    }
    // Called outside the block, once no QSqlDatabase or QSqlQuery object still uses the "locker"
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));

    // With the lock gone the pending add saves; after the reopen exactly one device with the new
    // name is found.
    ASSERT_TRUE(store.context().save());
    store.reopen();
    auto devices = store.context().fetch<DBModelDevice>();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices.value().size(), 1);
    EXPECT_EQ(devices.value().first()->name(), QStringLiteral("New Device"));
}

// A stored value this program cannot read costs the user nothing else: the row
// hides only itself, the user is told once and the log names it, edits of other
// records are stored, and nothing is written that the user did not change.
// A change that cannot be saved is shown and logged once, and the message goes
// with the next save that stores everything.

#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/StoreProblemReporter.h"
#include "editors/ManagerTestSupport.h"
#include "engine/ExecutionManager.h"
#include "logging/SystemLog.h"
#include "model/DBListCodec.h"
#include "model/DBQueryModel.h"
#include "model/DBStoreProblems.h"
#include "settings/SettingsFormRow.h"
#include "support/EngineHarness.h"
#include "support/OtherProgram.h"
#include "widgets/NoticeBar.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

using namespace DBSchemaV1;

namespace {

// Every stored value of every row: "table/pk/column" -> quote(value).
using StoreImage = std::map<QString, QString>;

const QStringList tables = {
    QStringLiteral("DBModelApp"),      QStringLiteral("DBModelDevice"),
    QStringLiteral("DBModelFunction"), QStringLiteral("DBModelMacro"),
    QStringLiteral("DBModelRequest"),  QStringLiteral("DBModelMacroRequest"),
    QStringLiteral("DBModelPanel"),    QStringLiteral("DBModelPanelItem")};

// The store as another program sees it, with every value of every row.
class RawStore : public OtherProgram {
public:
    using OtherProgram::OtherProgram;
    qint64 pk(const QString& table, const QString& name) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT pk FROM \"%1\" WHERE name = ?").arg(table));
        q.addBindValue(name);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }
    StoreImage image() {
        StoreImage out;
        for (const QString& table : tables) {
            QSqlQuery columns(database());
            columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
            QStringList names;
            while (columns.next()) {
                names << columns.value(0).toString();
            }
            QStringList quoted;
            for (const QString& n : names) {
                quoted << QStringLiteral("quote(\"%1\")").arg(n);
            }
            QSqlQuery rows(database());
            EXPECT_TRUE(rows.exec(QStringLiteral("SELECT pk, %1 FROM \"%2\"")
                                      .arg(quoted.join(QStringLiteral(", ")), table)));
            while (rows.next()) {
                for (int c = 0; c < names.size(); ++c) {
                    out[QStringLiteral("%1/%2/%3")
                            .arg(table, rows.value(0).toString(), names.at(c))] =
                        rows.value(c + 1).toString();
                }
            }
        }
        return out;
    }
};

// The cells that differ between two images.
QStringList differences(const StoreImage& before, const StoreImage& after) {
    QStringList out;
    for (const auto& [key, value] : after) {
        const auto it = before.find(key);
        if (it == before.end() || it->second != value) {
            out << key;
        }
    }
    for (const auto& [key, value] : before) {
        if (!after.contains(key)) {
            out << key + QStringLiteral(" (gone)");
        }
    }
    out.sort();
    return out;
}

// The names a live query lists, reading what a chooser's row reads too.
template <class T> QStringList listed(DBModelContext& context) {
    auto model = DBQueryModel::create<T>(context, {.sortBy = {dbSortBy(&T::name)}},
                                         [](const T& e) { return QVariant(e.name()); });
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row).data().toString();
        if constexpr (std::is_same_v<T, DBModelRequest>) {
            model->template objectAt<DBModelRequest>(row)->device();
        }
    }
    return names;
}

QStringList messageTexts(const StoreProblemReporter& reporter) {
    QStringList out;
    for (const auto& m : reporter.messages()) {
        out << m.text;
    }
    return out;
}

class StoreProblemsTest : public ::testing::Test {
protected:
    void SetUp() override { log.configure(true, enumLogLevel::debug); }

    QString path() const { return m_dir.filePath(QStringLiteral("ModbusQuillon.store")); }

    // Two Devices, three Requests (RW writes, with register values, so its list is
    // stored), a Macro with one step and a Panel with one item, both on RW.
    void seed() {
        DBStoreConfiguration configuration;
        configuration.storePath = path();
        auto container = openStoreOrFail(configuration);
        ASSERT_TRUE(container);
        auto ctx = container->makeContext();
        auto* read = ctx->create<DBModelFunction>(true, false, QStringLiteral("Read Holding"), 3,
                                                  QStringLiteral("Read"), QString(), QString());
        auto* write =
            ctx->create<DBModelFunction>(true, false, QStringLiteral("Write Multiple"), 16,
                                         QStringLiteral("Write"), QString(), QString());
        auto* devA =
            ctx->create<DBModelDevice>(QStringLiteral("DevA"), QStringLiteral("a"), 502, 1);
        auto* devB =
            ctx->create<DBModelDevice>(QStringLiteral("DevB"), QStringLiteral("b"), 502, 2);
        auto request = [&](const char* name, DBModelDevice* device, DBModelFunction* function) {
            auto* r = ctx->create<DBModelRequest>(true, QString::fromLatin1(name),
                                                  QString::fromLatin1(name));
            r->setDevice(device);
            r->setFunction(function);
            return r;
        };
        request("RA", devA, read);
        request("RB", devB, read);
        auto* rw = request("RW", devB, write);
        QList<std::uint16_t> values = DBModelRequest::defaultRegisterValues();
        values[0] = 0x1234;
        rw->setModBusRegisterValues(values);
        auto* macro =
            ctx->create<DBModelMacro>(QStringLiteral("M"), QStringLiteral("M"), QString(), true);
        ctx->create<DBModelMacroRequest>(macro, rw, 100, 0);
        auto* panel = ctx->create<DBModelPanel>(QStringLiteral("P"), true);
        ctx->create<DBModelPanelItem>(panel, rw, nullptr, 0);
        ASSERT_TRUE(ctx->save());
    }

    std::unique_ptr<DBModelContainer> openStore() {
        DBStoreConfiguration configuration;
        configuration.storePath = path();
        configuration.busyTimeoutMilliseconds = 50;
        auto container = openStoreOrFail(configuration);
        if (container) {
            container->mainContext().setAutosaveEnabled(false);
        }
        return container;
    }

    // The error lines of the store in the file log, and in the system log.
    QStringList fileLogErrors() {
        QStringList out;
        for (const LogLine& line : log.lines()) {
            if (line.level == QLatin1String("ERROR") &&
                line.component == StoreProblemReporter::logComponent) {
                out << line.message;
            }
        }
        return out;
    }
    QStringList systemLogErrors() const {
        QStringList out;
        for (const SystemLogEntry& e : systemLog->entries()) {
            if (e.level == SystemLogLevel::error) {
                out << QString::fromStdString(e.message);
            }
        }
        return out;
    }

    QTemporaryDir m_dir;
    TestLog log{QStringLiteral("store-problems.log")};
    std::shared_ptr<CapturingSystemLog> systemLog = std::make_shared<CapturingSystemLog>();
    ScopedSystemLog scopedSystemLog{systemLog};
};

} // namespace

TEST_F(StoreProblemsTest, AStoredValueThatCannotBeReadCostsNothingElse) {
    struct Condition {
        const char* name;
        // What a hand, a crash of another tool or a later version left.
        QStringList sql;
        QStringList devices;
        QStringList requests;
        // The message the windows show; empty: none.
        QString message;
        // What the log line says of the value; empty: no line.
        QString logged;
    };
    const QString nulName = QString::fromUtf8("Dev\0A", 5);
    const QString shortList = QString::fromLatin1(
        (QByteArray("R") + qCompress(QByteArray("\x34\x12\x00\x00", 4))).toHex());
    const QString allRequests = QStringLiteral("RA RB RW");
    const QStringList bothDevices{QStringLiteral("DevA"), QStringLiteral("DevB")};
    const QStringList requestsButRA{QStringLiteral("RB"), QStringLiteral("RW")};
    const QString oneRequestUnreadable =
        QStringLiteral("1 stored Request could not be read and is not shown. The log names it.");
    const QString oneDeviceUnreadable =
        QStringLiteral("1 stored Device could not be read and is not shown. The log names it.");
    const std::vector<Condition> conditions = {
        {"a register list of 7 garbage bytes",
         {QStringLiteral("UPDATE DBModelRequest SET modBusRegisterValues = X'00112233445566' "
                         "WHERE name = 'RW'")},
         bothDevices,
         {QStringLiteral("RA"), QStringLiteral("RB")},
         oneRequestUnreadable,
         QStringLiteral("column modBusRegisterValues, value X'00112233445566' (7 bytes): The "
                        "stored register value list has an unknown format.")},
        {"a port of 99,999,999,999",
         {QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 99999999999 WHERE name = "
                         "'DevA'")},
         {QStringLiteral("DevB")},
         allRequests.split(u' '),
         oneDeviceUnreadable,
         QStringLiteral("column modBusTCPPort, value 99999999999: is outside 0 to 65535")},
        {"text in an integer column",
         {QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 'five' WHERE name = 'DevA'")},
         {QStringLiteral("DevB")},
         allRequests.split(u' '),
         oneDeviceUnreadable,
         QStringLiteral("column modBusTCPPort, value \"five\": is not an integer")},
        {"an identifier that is not a UUID",
         {QStringLiteral("UPDATE DBModelDevice SET deviceID = 'pump-1' WHERE name = 'DevA'")},
         {QStringLiteral("DevB")},
         allRequests.split(u' '),
         oneDeviceUnreadable,
         QStringLiteral("column deviceID, value \"pump-1\": is not a UUID")},
        {"a start address of -5",
         {QStringLiteral("UPDATE DBModelRequest SET modBusStartAddress = -5 WHERE name = 'RA'")},
         bothDevices,
         requestsButRA,
         oneRequestUnreadable,
         QStringLiteral("column modBusStartAddress, value -5: is outside 0 to 65535")},
        {"a quantity of 2^63-1",
         {QStringLiteral("UPDATE DBModelRequest SET modBusRegisterQuantity = 9223372036854775807 "
                         "WHERE name = 'RA'")},
         bothDevices,
         requestsButRA,
         oneRequestUnreadable,
         QStringLiteral("value 9223372036854775807: is outside 0 to 65535")},
        {"a Boolean of 2",
         {QStringLiteral("UPDATE DBModelRequest SET enabled = 2 WHERE name = 'RA'")},
         bothDevices,
         requestsButRA,
         oneRequestUnreadable,
         QStringLiteral("column enabled, value 2: is not a Boolean (0 or 1)")},
        {"a garbled coil list",
         {QStringLiteral("UPDATE DBModelRequest SET modBusCoilStates = X'43000000FF0102' WHERE "
                         "name = 'RA'")},
         bothDevices,
         requestsButRA,
         oneRequestUnreadable,
         QStringLiteral("column modBusCoilStates, value X'43000000FF0102' (7 bytes)")},
        {"a NUL in a name",
         {QStringLiteral("UPDATE DBModelDevice SET name = CAST(X'4465760041' AS TEXT) WHERE name "
                         "= 'DevA'")},
         {nulName, QStringLiteral("DevB")},
         allRequests.split(u' '),
         {},
         {}},
        {"invalid UTF-8 in a name",
         {QStringLiteral("UPDATE DBModelDevice SET name = CAST(X'446576FE41' AS TEXT) WHERE name "
                         "= 'DevA'")},
         {QStringLiteral("?"), QStringLiteral("DevB")},
         allRequests.split(u' '),
         {},
         {}},
        {"a register list of the wrong length",
         {QStringLiteral("UPDATE DBModelRequest SET modBusRegisterValues = X'%1' WHERE name = "
                         "'RW'")
              .arg(shortList)},
         bothDevices,
         allRequests.split(u' '),
         {},
         {}},
        {"a link to a row that is not in the store",
         {QStringLiteral("UPDATE DBModelRequest SET device = 999 WHERE name = 'RA'")},
         bothDevices,
         allRequests.split(u' '),
         QStringLiteral("1 stored Request names a Device that is missing from the store. The log "
                        "names it."),
         QStringLiteral("column device, value 999: names DBModelDevice row 999, which is not in "
                        "the store")},
    };

    for (const Condition& c : conditions) {
        SCOPED_TRACE(c.name);
        log.configure(true, enumLogLevel::debug);
        systemLog->clear();
        for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            QFile::remove(path() + suffix);
        }
        seed();
        StoreImage before;
        qint64 devB = 0;
        qint64 ra = 0;
        {
            RawStore raw(path());
            raw.exec(QStringList{QStringLiteral("PRAGMA ignore_check_constraints = ON")} + c.sql);
            before = raw.image();
            devB = raw.pk(QStringLiteral("DBModelDevice"), QStringLiteral("DevB"));
            ra = raw.pk(QStringLiteral("DBModelRequest"), QStringLiteral("RA"));
        }

        auto container = openStore();
        ASSERT_TRUE(container);
        StoreProblemReporter reporter(*container, log.logger);
        DBModelContext& ctx = container->mainContext();

        // What is listed.
        QStringList devices = listed<DBModelDevice>(ctx);
        if (c.devices.contains(QStringLiteral("?"))) {
            // A name that is not UTF-8 reads as whatever SQLite makes of it.
            EXPECT_EQ(devices.size(), c.devices.size());
            EXPECT_EQ(devices.removeAll(QStringLiteral("DevB")), 1);
            EXPECT_TRUE(devices.value(0).startsWith(QStringLiteral("Dev")));
        } else {
            EXPECT_EQ(devices, c.devices);
        }
        const QStringList requests = listed<DBModelRequest>(ctx);
        EXPECT_EQ(requests, c.requests);

        // What the user is told, and what the log says, once.
        EXPECT_EQ(messageTexts(reporter),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        listed<DBModelDevice>(ctx);
        listed<DBModelRequest>(ctx);
        const QStringList fileLines = fileLogErrors();
        const QStringList systemLines = systemLogErrors();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(fileLines.isEmpty()) << fileLines.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(fileLines.size(), 1) << fileLines.join(u'\n').toStdString();
            EXPECT_TRUE(fileLines.first().contains(c.logged)) << fileLines.first().toStdString();
            EXPECT_EQ(systemLines, fileLines);
        }

        // Edits of other records, as the forms make them, then a save.
        auto* step = ctx.fetch<DBModelMacroRequest>().value().value(0);
        ASSERT_NE(step, nullptr);
        step->setDelayPeriod(250);
        const QList<DBModelDevice*> devicesNow = ctx.fetch<DBModelDevice>().value();
        for (auto* device : devicesNow) {
            if (device->name() == QLatin1String("DevB")) {
                device->setName(QStringLiteral("DevB renamed"));
            }
        }
        QStringList expectedChanges{
            QStringLiteral("DBModelDevice/%1/name").arg(devB),
            QStringLiteral("DBModelMacroRequest/%1/delayPeriod").arg(step->persistentId().row)};
        const QList<DBModelRequest*> requestsNow = ctx.fetch<DBModelRequest>().value();
        for (auto* request : requestsNow) {
            if (request->name() == QLatin1String("RA")) {
                request->setName(QStringLiteral("RA renamed"));
                expectedChanges << QStringLiteral("DBModelRequest/%1/name").arg(ra);
            }
        }
        EXPECT_TRUE(ctx.save());
        expectedChanges.sort();

        // Exactly the edits are stored: the bad row and every link as they were.
        RawStore raw(path());
        EXPECT_EQ(differences(before, raw.image()), expectedChanges);
    }
}

// The user renames a Device in one manager while a step's Request cannot be
// stored: the rename is stored; the failure is shown and logged once, however
// often the save is tried again, and the message goes when a save stores all.
TEST_F(StoreProblemsTest, AChangeThatCannotBeSavedIsToldOnceUntilASaveStoresEverything) {
    seed();
    auto container = openStore();
    ASSERT_TRUE(container);
    StoreProblemReporter reporter(*container, log.logger);
    QSignalSpy changed(&reporter, &StoreProblemReporter::messagesChanged);
    DBModelContext& ctx = container->mainContext();
    auto* macro = ctx.fetch<DBModelMacro>().value().first();
    auto* step = ctx.create<DBModelMacroRequest>(macro, nullptr, 0, 1);
    ctx.fetch<DBModelDevice>().value().first()->setName(QStringLiteral("DevA renamed"));

    EXPECT_FALSE(ctx.save());
    EXPECT_FALSE(ctx.save()); // the retry
    EXPECT_FALSE(ctx.save());

    EXPECT_EQ(messageTexts(reporter),
              QStringList{QStringLiteral("The change to a step of Macro \u201CM\u201D could not be "
                                         "saved: its Request is missing. It stays on screen and "
                                         "is tried again.")});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fileLogErrors(),
              QStringList{QStringLiteral("Could not save a step of Macro \u201CM\u201D "
                                         "(DBModelMacroRequest): its Request is missing")});
    EXPECT_EQ(systemLogErrors(), fileLogErrors());
    {
        RawStore raw(path());
        EXPECT_GT(raw.pk(QStringLiteral("DBModelDevice"), QStringLiteral("DevA renamed")), 0);
    }

    step->setRequest(ctx.fetch<DBModelRequest>().value().first());
    EXPECT_TRUE(ctx.save());
    EXPECT_TRUE(reporter.messages().isEmpty());
    EXPECT_EQ(changed.count(), 2);
}

// An automatic save fails for an outside cause (another program holds the
// store's write lock): the windows show it and the edits stay on screen; once
// the cause has gone, the next automatic save stores them all and the message
// goes.
TEST_F(StoreProblemsTest, AnAutomaticSaveThatFailsIsShownInTheWindowsAndStoredLater) {
    seed();
    auto container = openStore();
    ASSERT_TRUE(container);
    StoreProblemReporter reporter(*container, log.logger);
    DBModelContext& ctx = container->mainContext();
    auto engine = EngineHarness::idleEngine();
    AppShell shell(ctx, *engine);
    shell.showStoreProblems(reporter);
    QMainWindow* window = shell.registry().openWindow(AppWindows::devices);
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<NoticeBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    auto holder = std::make_unique<OtherProgram>(path());
    holder->holdWriteLock();

    ctx.setAutosaveEnabled(true);
    auto* device = ctx.fetch<DBModelDevice>().value().first();
    device->setName(QStringLiteral("typed while locked"));
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }, std::chrono::seconds(20)));
    ASSERT_EQ(bar->entries().size(), 1);
    EXPECT_TRUE(bar->entries().first().text.contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(
        bar->entries().first().text.contains(QStringLiteral("another program is using the store")));
    EXPECT_EQ(device->name(), QStringLiteral("typed while locked"));
    saveScreenshot(window, QStringLiteral("store-problem-not-saved"));

    holder.reset();
    ASSERT_TRUE(waitUntil([&] { return !bar->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(ctx.hasChanges());
    RawStore raw(path());
    EXPECT_GT(raw.pk(QStringLiteral("DBModelDevice"), QStringLiteral("typed while locked")), 0);
}

// The message about unreadable rows stands in every window; Dismiss puts it
// away in all of them until something new is found.
TEST_F(StoreProblemsTest, TheUnreadableRowsMessageStandsInEveryWindowUntilDismissed) {
    seed();
    {
        RawStore raw(path());
        raw.exec({QStringLiteral("UPDATE DBModelRequest SET modBusRegisterValues = X'0011' WHERE "
                                 "name = 'RW'")});
    }
    auto container = openStore();
    ASSERT_TRUE(container);
    StoreProblemReporter reporter(*container, log.logger);
    DBModelContext& ctx = container->mainContext();
    auto engine = EngineHarness::idleEngine();
    AppShell shell(ctx, *engine);
    shell.showStoreProblems(reporter);
    QMainWindow* chooser = shell.registry().openWindow(AppWindows::readRequestsWindow);
    QMainWindow* requests = shell.registry().openWindow(AppWindows::requests);
    QMainWindow* about = shell.registry().openWindow(AppWindows::about);
    ASSERT_TRUE(chooser && requests && about);
    EXPECT_EQ(about->findChild<NoticeBar*>(), nullptr);

    for (QMainWindow* window : {chooser, requests}) {
        auto* bar = window->findChild<NoticeBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
        EXPECT_EQ(bar->entries().value(0).text,
                  QStringLiteral("1 stored Request could not be read and is not shown. The log "
                                 "names it."));
    }
    requests->resize(780, 460);
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(requests, QStringLiteral("store-problem-unreadable"));

    auto* dismiss = findByAccessibleName<QPushButton>(requests, QStringLiteral("Dismiss"));
    ASSERT_NE(dismiss, nullptr);
    dismiss->click();
    for (QMainWindow* window : {chooser, requests}) {
        EXPECT_FALSE(window->findChild<NoticeBar*>()->isVisible());
    }
}

namespace {

// Another program holding the store's write lock, as long as it lives.
class WriteLockHolder : public OtherProgram {
public:
    explicit WriteLockHolder(const QString& path)
        : OtherProgram(path) {
        holdWriteLock();
    }
};

QPushButton* buttonOf(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

} // namespace

// The save at quit fails: before anything closes, the user reads what was not
// saved and why. Staying keeps the edit on screen and in the windows, and a
// later quit stores it once the store is free; quitting anyway ends the run
// without it.
TEST_F(StoreProblemsTest, ASaveThatFailsAtQuitIsToldAndTheUserChoosesToStayOrQuit) {
    for (const bool quitAnyway : {false, true}) {
        SCOPED_TRACE(quitAnyway ? "quit anyway" : "stay, then quit once the store is free");
        const QString edited = quitAnyway ? QStringLiteral("lost") : QStringLiteral("kept");
        seed();
        auto container = openStore();
        ASSERT_TRUE(container);
        StoreProblemReporter reporter(*container, log.logger);
        DBModelContext& ctx = container->mainContext();
        ctx.setAutosaveEnabled(true);
        auto engine = EngineHarness::idleEngine();
        AppShell shell(ctx, *engine);
        shell.showStoreProblems(reporter);
        QPointer<QMainWindow> window = shell.registry().openWindow(AppWindows::devices);
        ASSERT_NE(window, nullptr);
        window->show();

        auto lock = std::make_unique<WriteLockHolder>(path());
        ctx.fetch<DBModelDevice>().value().first()->setName(edited);
        shell.quitSave().setLockWait(std::chrono::milliseconds(200));
        shell.quit();
        ASSERT_TRUE(waitUntil([&] { return shell.quitQuestion() != nullptr; }));
        QPointer<QMessageBox> question = shell.quitQuestion();
        EXPECT_TRUE(question->isVisible());
        EXPECT_TRUE(question->informativeText().contains(QStringLiteral("could not be saved")));
        EXPECT_TRUE(question->informativeText().contains(
            QStringLiteral("another program is using the store")))
            << question->informativeText().toStdString();
        EXPECT_TRUE(window != nullptr && window->isVisible()) << "nothing closes before the answer";
        saveScreenshot(question, QStringLiteral("quit-save-question"));
        shell.quit();
        EXPECT_EQ(shell.quitQuestion(), question) << "a second quit asks no second question";

        if (quitAnyway) {
            buttonOf(question, QStringLiteral("Quit Anyway"))->click();
            EXPECT_TRUE(waitUntil([&] { return window == nullptr; }));
            lock.reset();
            RawStore raw(path());
            EXPECT_EQ(raw.pk(QStringLiteral("DBModelDevice"), edited), -1);
            continue;
        }
        buttonOf(question, QStringLiteral("Don\u2019t Quit"))->click();
        EXPECT_TRUE(waitUntil([&] { return question == nullptr; }));
        runEventsFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(window != nullptr && window->isVisible());
        EXPECT_TRUE(ctx.hasChanges());

        lock.reset();
        shell.quit();
        EXPECT_EQ(shell.quitQuestion(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return window == nullptr; }));
        RawStore raw(path());
        EXPECT_GT(raw.pk(QStringLiteral("DBModelDevice"), edited), 0);
    }
}

// A read of the store that fails (here: a table another program renamed) is
// never silent, whichever way it was read: a relationship getter (which has
// no failure to return), a live query, the settings form's row. It is logged
// once at error level and shown in the windows; the read itself gives what it
// can (no target, no rows, the stand-in settings row).
TEST_F(StoreProblemsTest, AReadOfTheStoreThatFailsIsLoggedAndShown) {
    struct Case {
        const char* what;
        const char* table;
        // Read before the table goes, so that only the case's read is missing.
        bool loadOwners;
        std::function<void(DBModelContext&)> read;
    };
    const std::vector<Case> cases{
        {"a Request's Device", "DBModelDevice", true,
         [](DBModelContext& ctx) {
             for (auto* request : ctx.fetch<DBModelRequest>().value()) {
                 EXPECT_EQ(request->device(), nullptr);
             }
         }},
        {"a Macro's steps", "DBModelMacroRequest", true,
         [](DBModelContext& ctx) {
             EXPECT_TRUE(ctx.fetch<DBModelMacro>().value().first()->macrosRequests().isEmpty());
         }},
        {"a live query", "DBModelPanel", false,
         [](DBModelContext& ctx) {
             EXPECT_TRUE(listed<DBModelPanel>(ctx).isEmpty());
         }},
        {"the settings form's row", "DBModelApp", false,
         [](DBModelContext& ctx) {
             // A logger of its own: the stand-in row configures it.
             FileLogger logger;
             SettingsFormRow row(ctx, logger);
             EXPECT_FALSE(row.isStored());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.configure(true, enumLogLevel::debug);
        systemLog->clear();
        for (const QString& file : {path(), path() + "-wal", path() + "-shm"}) {
            QFile::remove(file);
        }
        seed();
        auto container = openStore();
        ASSERT_TRUE(container);
        StoreProblemReporter reporter(*container, log.logger);
        DBModelContext& ctx = container->mainContext();
        if (c.loadOwners) {
            ASSERT_FALSE(ctx.fetch<DBModelRequest>().value().isEmpty());
            ASSERT_FALSE(ctx.fetch<DBModelMacro>().value().isEmpty());
        }
        {
            RawStore raw(path());
            raw.exec({QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"Gone\"")
                          .arg(QLatin1StringView(c.table))});
        }
        c.read(ctx);
        c.read(ctx); // read again: still one report

        const QStringList errors = fileLogErrors();
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("A read of the store failed: ")));
        EXPECT_TRUE(errors.first().contains(QLatin1StringView(c.table)))
            << errors.first().toStdString();
        EXPECT_EQ(systemLogErrors(), errors);
        const QStringList shown = messageTexts(reporter);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The store could not be read (")));
        EXPECT_TRUE(shown.first().contains(QStringLiteral("some records may be missing")));
    }
}

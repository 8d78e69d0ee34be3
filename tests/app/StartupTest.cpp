// The application's start-up over the conditions a store can be in: seeding
// of a fresh store, recovery of a store that can never be used, the fatal ends
// that keep a store that could not be opened, the log file, and the quit on a
// session-end signal.
#include "StartupFixture.h"
#include "app/ModbusQuillonApp.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/FirstStartSeeding.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>

using DBSchemaV1::DBModelApp;
using DBSchemaV1::DBModelFunction;

namespace {

QString appLine(const QString& message) {
    return QStringLiteral("debug|[AppLogger/ModbusQuillonApp] ") + message;
}

struct ExpectedFunction {
    int code;
    const char* name;
    const char* requestType;
    const char* descriptionText;
    const char* usageDescription;
};

// Kept apart from the seeding code on purpose: a change of either shows here.
const ExpectedFunction expectedFunctions[] = {
    {1, "Read Coils", "Read",
     "This function code is used to read from 1 to 2000 contiguous status of coils in a remote "
     "device.",
     "Specify the starting coil minus 1 (e.g. Coil #1 = 0)"},
    {2, "Read Discrete Inputs", "Read",
     "This function code is used to read from 1 to 2000 contiguous status of discrete inputs in a "
     "remote device",
     "Start Address + Quantity of Discrete Inputs may not exceed 65535 (0xFFFF)"},
    {3, "Read Holding Registers", "Read",
     "This function code is used to read the contents of a contiguous block of holding registers "
     "in a remote device.",
     "Start Address + Quantity of registers may not exceed 65535 (0xFFFF)"},
    {4, "Read Input Registers", "Read",
     "This function code is used to read from 1 to 125 contiguous input registers in a remote "
     "device.",
     "Start Address + Quantity of registers may not exceed 65535 (0xFFFF)"},
    {5, "Write Single Coil", "Write",
     "This function code is used to write a single output to either ON or OFF in a remote device.",
     "Specify the Modbus Coil minus 1 (e.g. Coil #1 = 0) and its state (On/Off)."},
    {6, "Write Single Register", "Write",
     "This function code is used to write a single holding register in a remote device.",
     "Specify the Modbus Register minus 1 (e.g. Register #1 = 0) and its value."},
    {15, "Write Multiple Coils", "Write",
     "This function code is used to force each coil in a sequence of coils to either ON or OFF in "
     "a remote device. ",
     "Specify the starting coil minus 1 (e.g. Coil #1 = 0) and the number of sequential coils.  "
     "Start Address + Quantity of Coils may not exceed 65535 (0xFFFF)"},
    {16, "Write Multiple Registers", "Write",
     "This function code is used to write a block of contiguous registers (1 to 123 registers) in "
     "a remote device.",
     "Specify the starting Register minus 1 (e.g. Register #1 = 0) and the number of sequential "
     "Registers.  Start Address + Quantity of Coils may not exceed 65535 (0xFFFF).  Use the matrix "
     "to specify Register values."},
    {43, "Read Device Identification", "Read",
     "This function code allows reading the identification and additional information relative to "
     "the physical and functional description of a remote device, only.",
     "Categories Basic and Regular, Object IDs 0x00 -> 0x06 are supported"},
};

class StartupTest : public StartupFixture {
protected:
    // A store that can never be used, in a folder the user may not write, so
    // the recovery cannot delete it. The lock file is there from an earlier
    // launch.
    QByteArray garbageInReadOnlyFolder() const {
        // Two hundred copies of the 23-byte line make a 4600-byte file that holds no SQLite
        // database. The bytes are returned so that callers can check the file is left unchanged.
        const QByteArray garbage = QByteArray("not an SQLite database\n").repeated(200);
        writeFile(storePath(), garbage);
        // The lock file is written while the folder can still be written. Because of it, the
        // launch gets past the lock step, and the failure falls on moving the store aside.
        writeFile(lockPath(), {});
        // The owner keeps read and search rights but loses the right to write. The store can still
        // be opened for reading, but it cannot be renamed inside the folder.
        EXPECT_TRUE(
            QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        return garbage;
    }

    // 300 Devices added to the store, the markers of its content.
    void addMarkers() const {
        // This opens the store in the test process itself. The container must go out of scope
        // before a launch so that the driver's connection does not meet it.
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        // The arguments pad i to three digits with zeros, so 7 gives "Marker 007". The 300 names
        // are distinct and all share the prefix that markerCount filters on.
        for (int i = 0; i < 300; ++i)
            context->create<DBSchemaV1::DBModelDevice>(
                QStringLiteral("Marker %1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("10.0.0.1"), 502, 1);
        // An ASSERT inside a void helper ends only this helper. Callers go on and see the failure
        // through markerCount later.
        ASSERT_TRUE(context->save().ok());
    }

    // How many distinct marker Devices the store holds; -1 when it cannot be read.
    int markerCount() const {
        const auto container = openStore();
        if (!container)
            return -1;
        // The context owns the objects it fetches.
        const auto context = container->makeContext();
        const auto devices = context->fetch<DBSchemaV1::DBModelDevice>();
        // The fetch result is tested as a boolean: false means the query failed, not that it
        // returned no rows.
        if (!devices)
            return -1;
        // Names are gathered in a set, so a marker name stored twice counts once.
        QSet<QString> names;
        for (const DBSchemaV1::DBModelDevice* device : devices.value())
            if (device->name().startsWith(QLatin1String("Marker ")))
                names.insert(device->name());
        return static_cast<int>(names.size());
    }

    // Runs statements on the store through a connection of the test's own.
    void storeSql(const QStringList& statements) const {
        {
            // The connection is named "editor" so that it meets neither Qt's default connection
            // nor the "holder" connection used in other tests.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
            db.setDatabaseName(storePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            // The statement is finished and the database closed inside the inner block. The
            // QSqlDatabase and QSqlQuery objects are then destroyed before removeDatabase, which
            // Qt requires so that the connection is no longer in use.
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("editor"));
    }

    // Gives the folder and the store back their permissions and removes a
    // folder in a companion's place, so the store can be checked.
    void undoConditions() const {
        // This runs both before each condition is prepared and after its launch. The next
        // condition can then copy a fresh store in, and the checks can read what the launch left.
        const QFileDevice::Permissions folder =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        if (QFileInfo(dataFolder()).isDir())
            QFile::setPermissions(dataFolder(), folder);
        // A symbolic link is skipped because chmod acts on the target of a link. Here that target
        // is /dev/null.
        if (QFileInfo(storePath()).isFile() && !QFileInfo(storePath()).isSymLink())
            QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // rmdir removes only an empty directory. A real -wal file, or a folder that still holds
        // something, stays where it is.
        QDir().rmdir(storePath() + QStringLiteral("-wal"));
    }

    // A copy of the driver that finds no Qt plug-ins, as when Qt's SQLite
    // plug-in is not installed: its qt.conf points the plug-ins elsewhere.
    QString driverWithoutPlugins() const {
        // The copy gets a bin folder of its own so that the qt.conf written beside it applies to
        // that copy alone. The original driver still finds its plug-ins.
        const QString folder = path("bin");
        const QString driver = folder + QStringLiteral("/app_StartupDriver");
        // An empty string reports that the folder or the copy could not be made; the caller
        // asserts that the result is not empty.
        if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(MQ_STARTUP_DRIVER), driver))
            return {};
        // The Plugins entry names path("no-plugins"), which is never created. Qt therefore finds
        // no SQL driver plug-in.
        writeFile(folder + QStringLiteral("/qt.conf"),
                  "[Paths]\nPlugins=" + QFile::encodeName(path("no-plugins")) + "\n");
        return driver;
    }

    // The result is an invalid QVariant when the key was never written, so a comparison with
    // QVariant(true) also tells "missing" apart from "true".
    QVariant storedWelcome() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(QStringLiteral("showWelcomeOnStartup"));
    }

    void storeWelcome(bool value) const {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("showWelcomeOnStartup"), value);
        // sync writes the INI file now, before the driver process reads it.
        settings.sync();
    }

    // The store holds one settings row with this installation's paths and
    // the nine Functions, byte for byte and in their order.
    void expectSeededStore(qsizetype functionCopies = 1) const {
        // functionCopies is 2 when seeding has run twice on one store. The fetch must then return
        // 18 Functions, the nine in order and then the nine again.
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        const auto settings = context->fetch<DBModelApp>();
        ASSERT_TRUE(settings.ok());
        ASSERT_EQ(settings.value().size(), 1);
        const DBModelApp& row = *settings.value().first();
        EXPECT_EQ(row.logURL(), logFile());
        EXPECT_EQ(row.sqlDBPath(), dataFolder());
        // The command wraps the store path in double quotes, in the same form as
        // databaseAccessCommand, which is tested below.
        EXPECT_EQ(row.sqlLiteCmd(), QStringLiteral("sqlite3 \"%1\"").arg(storePath()));
        // A newly seeded settings row has logging off and firstLaunch set.
        EXPECT_FALSE(row.logging());
        EXPECT_TRUE(row.firstLaunch());

        const auto functions = context->fetch<DBModelFunction>();
        ASSERT_TRUE(functions.ok());
        ASSERT_EQ(functions.value().size(), 9 * functionCopies);
        for (qsizetype i = 0; i < functions.value().size(); ++i) {
            const DBModelFunction& f = *functions.value().at(i);
            // i % 9 maps the second set back onto the table, so index 9 is checked against code 1
            // again.
            const ExpectedFunction& e = expectedFunctions[i % 9];
            // Each failure then names the function code it belongs to, such as 15 or 43.
            SCOPED_TRACE(e.code);
            EXPECT_EQ(f.modBusFunctionValue(), e.code);
            EXPECT_EQ(f.name().toStdString(), e.name);
            EXPECT_EQ(f.requestType().toStdString(), e.requestType);
            EXPECT_EQ(f.descriptionText().toStdString(), e.descriptionText);
            EXPECT_EQ(f.usageDescription().toStdString(), e.usageDescription);
            EXPECT_TRUE(f.modBusQuillonSupported());
            EXPECT_FALSE(f.userEditable());
            // Seeding creates Functions without any Requests attached.
            EXPECT_TRUE(f.requests().isEmpty());
        }
    }

    // These are the five debug lines seeding writes, in their order. The settings-row test
    // replaces the last one to expect the failed save.
    QStringList seedingLines() const {
        QStringList lines;
        for (const char* m :
             {"Initialising Database", "Inserting a DBModelApp row",
              "Inserting Modbus TCP Functions",
              "Attempting to context.save() the initialised model", "context.save() successful"})
            lines << appLine(QString::fromLatin1(m));
        return lines;
    }

    // These three lines follow seeding in the system log. They report the log file, the data
    // folder and the sqlite3 command, all built from the fixture's paths.
    QStringList startupLines() const {
        return {appLine(QStringLiteral("App:init() - Log filespec: ") + logFile()),
                appLine(QStringLiteral("App:init() - Database location: ") + dataFolder()),
                appLine(QStringLiteral("App:init() - Database access command: sqlite3 \"") +
                        storePath() + u'"')};
    }
};

TEST_F(StartupTest, FreshStartSeedsTheStoreAtTheFirstAttempt) {
    // No data folder exists before the launch, so the launch has to create the folder, the store
    // and the lock.
    ASSERT_FALSE(QFileInfo::exists(path("data")));

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    // Seeding lines come before the start-up lines, because the store is seeded before init
    // reports its paths.
    EXPECT_EQ(run.syslog(), seedingLines() + startupLines());
    // plain() holds the standard-output lines that are not system-log lines; recovery writes its
    // "Moved ..." lines there.
    EXPECT_EQ(run.plain(), QStringList{}) << "no recovery on a clean install";
    EXPECT_FALSE(run.recreated());
    EXPECT_TRUE(run.out.contains(QStringLiteral("windows|9|1")))
        << "the windows' context sees what seeding saved";
    EXPECT_TRUE(run.out.contains(QStringLiteral("updater|1|0")))
        << "start-up ends by creating the update controller, before any window";
    EXPECT_EQ(storedWelcome(), QVariant(true));
    EXPECT_TRUE(QFileInfo(logFile()).isFile());
    // The log file is created even though logging is off, and stays empty.
    EXPECT_EQ(QFileInfo(logFile()).size(), 0) << "logging is off in a new settings row";
    expectSeededStore();
}

TEST_F(StartupTest, StoreThatCannotBeUsedIsKeptAsideAndSeededAnew) {
    // Each case breaks the store in its own way before the launch; all three must end in the same
    // recovery.
    struct Case {
        const char* name;
        std::function<void()> breakStore;
    };
    const Case cases[] = {
        {"not a database",
         [&] {
             writeFile(storePath(), QByteArray("not an SQLite database\n").repeated(200));
         }},
        {"another program's database",
         [&] {
             // The folder is made first because SQLite creates the store file but not its folder.
             ASSERT_TRUE(QDir().mkpath(dataFolder()));
             storeSql({QStringLiteral("CREATE TABLE other (x)"),
                       QStringLiteral("INSERT INTO other VALUES (1)")});
         }},
        {"another schema version",
         [&] {
             // A first launch leaves a valid seeded store. Setting SQLite's user_version to 7
             // afterwards makes that store read as a different schema version.
             ASSERT_TRUE(runDriver().ended(0));
             storeSql({QStringLiteral("PRAGMA user_version = 7")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a data folder. A store kept by an earlier case would otherwise
        // hold keptStoreName(), and this case's store would be kept under another name.
        QDir(path("data")).removeRecursively();
        c.breakStore();
        // This is read before the launch so that the kept store can be compared with it byte for
        // byte.
        const QByteArray before = readFile(storePath());

        const Outcome run = runDriver();

        ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
        // SQLite itself removes the companions when the failed connection closes.
        EXPECT_EQ(run.plain(),
                  (QStringList{QStringLiteral("Moved ModbusQuillon.store to ") + keptStoreName(),
                               QStringLiteral("ModbusQuillon.store-shm does not exist"),
                               QStringLiteral("ModbusQuillon.store-wal does not exist")}));
        EXPECT_EQ(run.syslog(),
                  QStringList{QStringLiteral("info|ModelStore store kept as ") + keptStoreName()} +
                      seedingLines() + startupLines());
        EXPECT_TRUE(run.recreated());
        expectSeededStore();
        // The moved store must equal the file as it was broken, which shows recovery renamed it
        // and did not rewrite it.
        EXPECT_EQ(readFile(keptStore()), before) << "nothing is deleted, nothing changed";
    }
}

TEST_F(StartupTest, SecondFailureEndsTheProcessWithTheMessage) {
    const QByteArray garbage = garbageInReadOnlyFolder();

    // With the folder read-only, the move aside fails, and so does the second attempt to create
    // the container.
    const Outcome run = runDriver();

    // The process exits by itself with a non-zero code; it does not crash or die from a signal.
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    // The companions stay with the store that could not be moved.
    const QStringList out = run.plain();
    // Only the line about the failed move appears; the lines about companions come only after a
    // successful move.
    ASSERT_EQ(out.size(), 1) << run.out.join(u'\n').toStdString();
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("Failed moving ModbusQuillon.store: ")))
        << out[0].toStdString();
    const QString lead =
        QStringLiteral("Could not create ModelStore container after deleting store: ");
    const QString message = run.lastError();
    EXPECT_TRUE(message.startsWith(lead)) << run.err.toStdString();
    EXPECT_GT(message.size(), lead.size()) << "the description follows";
    // Two error lines are expected: the store's own note that it could not be moved, then init()'s
    // line repeating the message from standard error.
    EXPECT_EQ(
        run.syslog(),
        (QStringList{QStringLiteral("error|ModelStore store could not be moved aside"),
                     QStringLiteral("error|[AppLogger/ModbusQuillonApp] init() - ") + message}));
    // The driver never prints "done", so start-up did not go on after the failure.
    EXPECT_FALSE(run.out.contains(QStringLiteral("done")));
    EXPECT_EQ(readFile(storePath()), garbage);
}

TEST_F(StartupTest, ApplicationEndsWithTheMessageOnStandardError) {
    const QByteArray garbage = garbageInReadOnlyFolder();

    // The same broken store is launched through the application itself instead of the driver.
    // Standard error is only searched for the message, because the application may write more
    // there.
    const Outcome run = this->run(Launch::application());

    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out.size(), 1);
    EXPECT_TRUE(run.out.value(0).startsWith(QStringLiteral("Failed moving ModbusQuillon.store: ")));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Could not create ModelStore container after deleting store: ")))
        << run.err.toStdString();
    EXPECT_EQ(readFile(storePath()), garbage);
}

// Every condition a store can be met in at start-up, on a seeded store that
// holds 300 marker Devices: only a store that was read and can never be used
// is recreated; any other ends the start-up with the reason and the store as
// it was.
TEST_F(StartupTest, StartUpKeepsEveryStoreItCannotUseForOutsideReasons) {
    // The first launch seeds the store, and the 300 markers are added after it. The copy in
    // markers.store is the starting point for every condition.
    ASSERT_TRUE(runDriver().ended(0));
    addMarkers();
    const QString markerStore = path("markers.store");
    ASSERT_TRUE(QFile::copy(storePath(), markerStore));
    const QString noPluginsDriver = driverWithoutPlugins();
    ASSERT_FALSE(noPluginsDriver.isEmpty());
    // Root is not held back by file permissions, so the read-only conditions would not fail. The
    // test runs only when the launches can be switched to an ordinary user.
    if (::geteuid() == 0 && !OrdinaryUser::get().switches())
        GTEST_SKIP() << "running as root without the user \"nobody\" to run the launches as";

    // What the store is after the launch (and after the condition is undone).
    const auto markersKept = [&] {
        EXPECT_EQ(markerCount(), 300);
    };
    // What the store file held before the launch.
    QByteArray storeBefore;
    const auto recreatedAnew = [&] {
        EXPECT_EQ(markerCount(), 0);
        expectSeededStore();
        EXPECT_EQ(readFile(keptStore()), storeBefore) << "kept aside as it was";
    };
    const auto linkKept = [&] {
        EXPECT_EQ(QFileInfo(storePath()).symLinkTarget(), QStringLiteral("/dev/null"));
    };
    // keep.txt lies under the store's path, so writing it leaves a folder where the store was.
    const QString keptFile = storePath() + QStringLiteral("/keep.txt");
    const auto folderKept = [&] {
        EXPECT_EQ(readFile(keptFile), QByteArray("kept"));
    };
    const auto dataFileKept = [&] {
        EXPECT_EQ(readFile(dataFolder()), QByteArray("a file"));
    };

    // A running instance with its runtime folder (an empty text: none).
    std::unique_ptr<QProcess> running;
    // runtimeFolder is captured by value because the parameter no longer exists when the returned
    // closure runs. The closure still reaches running by reference.
    const auto runningInstanceIn = [&](const QString& runtimeFolder) {
        return [&, runtimeFolder] {
            if (!runtimeFolder.isEmpty()) {
                ASSERT_TRUE(QDir().mkpath(runtimeFolder));
            }
            running = startDriver(QStringLiteral("serve"), runtimeFolder);
        };
    };
    // This returns a prepare step instead of acting at once, so a condition can set a file's
    // permissions just before its launch.
    const auto chmod = [](const QString& file, QFileDevice::Permissions permissions) {
        return [file, permissions] {
            ASSERT_TRUE(QFile::setPermissions(file, permissions));
        };
    };
    const QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    // The "holder" connection name is shared between the busy-store condition and the cleanup
    // after each launch.
    const QString holder = QStringLiteral("holder");
    const Launch start = Launch::driver();

    const QString container = QStringLiteral("Could not create ModelStore container: ");
    const QString lockLead = QStringLiteral("Could not take the instance lock: ");
    const QString readOnlyFolderText =
        QStringLiteral("the folder %1 may not be written").arg(dataFolder());
    // The recovery lines also mark which rows recreate the store: run.recreated() and storeBefore
    // are tied to c.out == recovery.
    const QStringList recovery{QStringLiteral("Moved ModbusQuillon.store to ") + keptStoreName(),
                               QStringLiteral("ModbusQuillon.store-shm does not exist"),
                               QStringLiteral("ModbusQuillon.store-wal does not exist")};
    struct Condition {
        QString name;
        std::function<void()> prepare; // on the data folder holding the marker store
        Launch launch;
        int exitCode;
        QStringList out; // standard output without the system-log lines
        QString lead;    // the message on standard error starts with this...
        QString part;    // ...and holds this; no lead: no message
        std::function<void()> expectStore;
        // The launch ends no sooner (a hand-over waits this long for the
        // running instance to answer).
        std::chrono::milliseconds lastsAtLeast{};
    };
    // Rows whose out equals recovery must recreate the store; the other rows must leave the marker
    // store, or whatever stands in its place, as it was.
    std::vector<Condition> conditions = {
        {"a folder named like the -wal companion",
         [&] { ASSERT_TRUE(QDir().mkpath(storePath() + QStringLiteral("-wal"))); },
         start,
         1,
         {},
         container,
         storePath() + QStringLiteral("-wal is not a regular file."),
         markersKept},
        {"Qt's SQLite plug-in missing",
         [] {},
         Launch::driver().withProgram(noPluginsDriver),
         1,
         {},
         container,
         QStringLiteral("Qt's SQLite driver QSQLITE is not available (Driver not loaded)"),
         markersKept},
        {"an empty instance lock file",
         [&] { writeFile(lockPath(), {}); },
         start,
         0,
         {},
         {},
         {},
         markersKept},
        {"an instance lock file naming a live process",
         [&] {
             // The lock file names this test's own process, which is alive, together with a name
             // and a host. The launch still succeeds, so a live PID in the file does not stop the
             // start-up.
             writeFile(lockPath(), QByteArray::number(QCoreApplication::applicationPid()) +
                                       "\nModbusQuillon\nlocalhost\n");
         },
         start,
         0,
         {},
         {},
         {},
         markersKept},
        {"the running instance has another runtime folder",
         runningInstanceIn(path("run2")),
         start,
         0,
         {QStringLiteral("handover|delivered")},
         {},
         {},
         markersKept},
        {"the running instance has no runtime folder",
         runningInstanceIn(QString()),
         start,
         0,
         {QStringLiteral("handover|delivered")},
         {},
         {},
         markersKept},
        {"the later launch has no runtime folder",
         runningInstanceIn(path("run")),
         Launch::driver().withRuntimeFolder(QString()),
         0,
         {QStringLiteral("handover|delivered")},
         {},
         {},
         markersKept},
        {"the running instance is stopped",
         [&] {
             // The returned closure is called at once to start the instance. SIGSTOP then freezes
             // it, so it cannot answer the hand-over. The launch waits at least five seconds and
             // then reports "handover|failed".
             runningInstanceIn(path("run"))();
             ASSERT_TRUE(sendSignal(*running, SIGSTOP));
         },
         start,
         1,
         {QStringLiteral("handover|failed")},
         {},
         {},
         markersKept,
         std::chrono::seconds(5)},
        {"a read-only store file",
         chmod(storePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup),
         start,
         1,
         {},
         container,
         storePath() + QStringLiteral(" is read-only."),
         markersKept},
        {"a read-only data folder",
         [&] {
             // The lock file is written before the folder becomes read-only, so start-up fails at
             // the container. The next row lacks the lock file and fails earlier, with lockLead.
             writeFile(lockPath(), {});
             chmod(dataFolder(), readOnlyFolder)();
         },
         start,
         1,
         {},
         container,
         readOnlyFolderText,
         markersKept},
        {"a read-only data folder without the lock file",
         chmod(dataFolder(), readOnlyFolder),
         start,
         1,
         {},
         lockLead,
         readOnlyFolderText,
         markersKept},
        {"a folder in the store's place",
         [&] {
             // The store file is removed first so that the folder made for keep.txt can take its
             // name.
             ASSERT_TRUE(QFile::remove(storePath()));
             writeFile(keptFile, "kept");
         },
         start,
         1,
         {},
         container,
         storePath() + QStringLiteral(" is not a regular file."),
         folderKept},
        {"a file in the data folder's place",
         [&] {
             // A plain file stands where the data folder should be. The lock step needs that
             // folder, so it fails first, with lockLead.
             ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
             writeFile(dataFolder(), "a file");
         },
         start,
         1,
         {},
         lockLead,
         QStringLiteral("Cannot create the folder %1: %1 is not a folder").arg(dataFolder()),
         dataFileKept},
        {"a store that is a symbolic link to /dev/null",
         [&] {
             ASSERT_TRUE(QFile::remove(storePath()));
             // The link points at /dev/null, which is not a regular file, so the store path is
             // rejected without recovery.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), storePath()));
         },
         start,
         1,
         {},
         container,
         storePath() + QStringLiteral(" is not a regular file."),
         linkKept},
        {"a store of another version",
         [&] { storeSql({QStringLiteral("PRAGMA user_version = 7")}); },
         start,
         0,
         recovery,
         {},
         {},
         recreatedAnew},
        {"garbage",
         [&] { writeFile(storePath(), QByteArray("not a database ").repeated(300)); },
         start,
         0,
         recovery,
         {},
         {},
         recreatedAnew},
        {"a truncated store",
         [&] {
             // Halving the marker store leaves its start in place but cuts off the rest. The store
             // is read, found unusable and recreated.
             QFile store(storePath());
             ASSERT_TRUE(store.resize(store.size() / 2));
         },
         start,
         0,
         recovery,
         {},
         {},
         recreatedAnew},
        {"a store busy in another process",
         [&] {
             // This connection lives in the test process. Exclusive locking mode and BEGIN
             // EXCLUSIVE hold the lock until the cleanup after the launch closes the connection.
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
             db.setDatabaseName(storePath());
             ASSERT_TRUE(db.open());
             QSqlQuery query(db);
             ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
             ASSERT_TRUE(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
         },
         start,
         1,
         {},
         container,
         QStringLiteral("database is locked"),
         markersKept},
    };
    // Too few file descriptors stop the launch at one step or another. The
    // sanitizers' own checks need descriptors too (they fail with "invalid
    // vptr" reports), so sanitizer builds leave these rows to the plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::printf("The rows with too few file descriptors run only without sanitizers.\n");
#else
    // Six rows, with limits from 5 to 10. The lead is only "Could not " because the step that runs
    // out of descriptors changes with the limit.
    for (int limit = 5; limit <= 10; ++limit)
        conditions.push_back({QStringLiteral("at most %1 file descriptors").arg(limit),
                              [] {},
                              Launch::driver().withFileLimit(limit),
                              1,
                              {},
                              QStringLiteral("Could not "),
                              QStringLiteral("Too many open files"),
                              markersKept});
#endif

    // Each condition runs on a fresh data folder that holds only a copy of the marker store.
    // Permissions are undone first so that the removal can succeed.
    for (const Condition& c : conditions) {
        SCOPED_TRACE(c.name.toStdString());
        undoConditions();
        ASSERT_TRUE(QDir(path("data")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_TRUE(QFile::copy(markerStore, storePath()));
        c.prepare();
        // Only where nothing holds the store: closing a file in this process
        // drops every lock this process holds on it.
        if (c.out == recovery) {
            storeBefore = readFile(storePath());
        }

        // lastsAtLeast defaults to zero, so the elapsed-time check matters only for the
        // stopped-instance row.
        QElapsedTimer took;
        took.start();
        const Outcome run = this->run(c.launch);
        EXPECT_GE(took.elapsed(), c.lastsAtLeast.count());

        // The instance is stopped and the holder connection closed before undoConditions and the
        // checks, so that no process holds the store while it is read.
        if (running) {
            stop(*running); // SIGKILL ends a stopped process too
            running.reset();
        }
        if (QSqlDatabase::contains(holder)) {
            QSqlDatabase::database(holder).close();
            QSqlDatabase::removeDatabase(holder);
        }
        // Permissions are given back before the checks, because markerCount and readFile must open
        // the store and the folder.
        undoConditions();
        EXPECT_TRUE(run.ended(c.exitCode)) << run.exitCode << ": " << run.err.toStdString();
        EXPECT_EQ(run.plain(), c.out) << run.err.toStdString();
        // A row without a lead expects nothing on standard error. Rows outside recovery also
        // expect no error line in the system log.
        if (c.lead.isEmpty()) {
            EXPECT_EQ(run.lastError(), QString());
            if (c.out != recovery) {
                EXPECT_EQ(run.syslog().filter(QStringLiteral("error|")), QStringList{});
            }
        } else {
            const QString message = run.lastError();
            EXPECT_TRUE(message.startsWith(c.lead)) << message.toStdString();
            EXPECT_TRUE(message.contains(c.part)) << message.toStdString();
            // With a lead, the system log holds exactly one line: init()'s error line carrying the
            // same message as standard error.
            EXPECT_EQ(run.syslog(),
                      QStringList{QStringLiteral("error|[AppLogger/ModbusQuillonApp] init() - ") +
                                  message});
        }
        // The store counts as recreated exactly on the rows that expect the recovery output.
        EXPECT_EQ(run.recreated(), c.out == recovery);
        c.expectStore();
    }
}

TEST_F(StartupTest, SecondLaunchWritesTheLogFileAtTheStoredLevel) {
    struct Case {
        const char* level;
        QStringList lines; // each after the time stamp
    };
    const QString app = QStringLiteral("Main ModbusQuillonApp ");
    // "DEBUG" also writes the debug lines from init(). Lowercase "debug" keeps only the two INFO
    // lines, though the first line still shows the text as stored.
    const Case cases[] = {
        {"DEBUG",
         {QStringLiteral("INFO ") + app +
              QStringLiteral("initDB(): Initialised logger with - Filename: modbusQuillon.log, "
                             "Enable: true, Level: DEBUG, MaxFileSize: 4, MaxRotations: 5"),
          QStringLiteral("INFO ") + app +
              QStringLiteral("initDB(): Database already initialised - No further "
                             "initialisation required"),
          QStringLiteral("DEBUG ") + app + QStringLiteral("init(): Log filespec: ") + logFile(),
          QStringLiteral("DEBUG ") + app + QStringLiteral("init(): Database location: ") +
              dataFolder(),
          QStringLiteral("DEBUG ") + app +
              QStringLiteral("init(): Database access command: sqlite3 \"") + storePath() + u'"'}},
        // A text that names no level runs the logger at info; the line shows it as stored.
        {"debug",
         {QStringLiteral("INFO ") + app +
              QStringLiteral("initDB(): Initialised logger with - Filename: modbusQuillon.log, "
                             "Enable: true, Level: debug, MaxFileSize: 4, MaxRotations: 5"),
          QStringLiteral("INFO ") + app +
              QStringLiteral("initDB(): Database already initialised - No further "
                             "initialisation required")}},
    };
    // Both cases edit the store this first launch seeded.
    ASSERT_TRUE(runDriver().ended(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        {
            const auto container = openStore();
            ASSERT_TRUE(container);
            auto context = container->makeContext();
            DBModelApp* row = context->fetch<DBModelApp>().value().first();
            row->setLogging(true);
            row->setLogLevel(QString::fromLatin1(c.level));
            ASSERT_TRUE(context->save().ok());
        }
        // The old log file is removed, so the lines read afterwards come only from this launch.
        QFile::remove(logFile());

        const Outcome run = runDriver();

        ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
        QStringList lines;
        for (const QString& line :
             QString::fromUtf8(readFile(logFile())).split(u'\n', Qt::SkipEmptyParts))
            lines << line.section(u' ', 2); // drop the date and the time
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(run.recreated());
    }
}

// A stored log file name the logger cannot use leaves the log file unwritten
// for the run: the system log says so, and no line claims the logger started.
TEST_F(StartupTest, ALogFileThatCannotStartIsToldInTheSystemLog) {
    ASSERT_TRUE(runDriver().ended(0));
    {
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        // "no/plain" holds a slash, so it is not a plain file name.
        context->fetch<DBModelApp>().value().first()->setLogname(QStringLiteral("no/plain"));
        ASSERT_TRUE(context->save().ok());
    }

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.syslog().filter(QStringLiteral("error|")),
              QStringList{QStringLiteral(
                  "error|[AppLogger/ModbusQuillonApp] Could not start the log file \"no/plain\": "
                  "the logs folder cannot be made or the name is not a plain file name. Nothing "
                  "is written to the log file this run.")});
    // No line says the logger was initialised, even though logging stays on in the row.
    EXPECT_EQ(run.syslog().filter(QStringLiteral("Initialised logger")), QStringList{});
}

TEST_F(StartupTest, SettingsRowThatCannotBeReadOrStoredEndsTheProcess) {
    struct Case {
        const char* name;
        QStringList statements; // run on the seeded store
        QStringList syslog;     // after the recovery-free start
        QString message;        // on standard error (a prefix when it has a description)
        bool logged;            // the message is also in the system log at error level
    };
    // Seeding writes the same five lines, but its last line reports the failed save.
    QStringList seedingFailed = seedingLines();
    seedingFailed.last() = appLine(QStringLiteral("context.save() failed"));
    // In the first case the row is missing, so seeding runs and the trigger refuses its insert. In
    // the second the row exists, so seeding is skipped and reading the row fails.
    const Case cases[] = {
        // Seeding's save is refused: nothing is stored, so the row is missing.
        {"settings row missing and not storable",
         {QStringLiteral("DELETE FROM DBModelApp"),
          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DBModelApp "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")},
         seedingFailed,
         QStringLiteral("Could not locate the DBModelApp settings record"),
         false},
        // The row is there but cannot be read as a settings row: the log names
        // the value.
        {"settings row unreadable",
         {QStringLiteral("UPDATE DBModelApp SET appSettingsID = 'not a uuid'")},
         {appLine(QStringLiteral("Database exists but failed to open correctly")),
          QStringLiteral("error|[AppLogger/ModbusQuillonApp] A stored row could not be read and "
                         "is not shown: DBModelApp row 1, column appSettingsID, value \"not a "
                         "uuid\": is not a UUID")},
         QStringLiteral("Could not initialise Execution Manager: "),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a store that a first launch has just seeded.
        QDir(path("data")).removeRecursively();
        ASSERT_TRUE(runDriver().ended(0));
        storeSql(c.statements);

        const Outcome run = runDriver();

        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.plain(), QStringList{}) << "the store is not recreated";
        EXPECT_FALSE(run.out.contains(QStringLiteral("done")));
        // trimmed() drops the trailing newline, so the message can be compared exactly.
        const QString message = run.err.trimmed();
        // A logged message has a description after its prefix and is repeated in the system log.
        // An unlogged message must match exactly, and the system log holds only the case's own
        // lines.
        if (c.logged) {
            EXPECT_TRUE(message.startsWith(c.message)) << run.err.toStdString();
            EXPECT_GT(message.size(), c.message.size()) << "the description follows";
            EXPECT_EQ(run.syslog(),
                      c.syslog + QStringList{QStringLiteral(
                                                 "error|[AppLogger/ModbusQuillonApp] init() - ") +
                                             message});
        } else {
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(run.syslog(), c.syslog);
        }
        // The store is kept in both cases; nothing moves it aside.
        EXPECT_TRUE(QFileInfo::exists(storePath()));
    }
}

TEST_F(StartupTest, StoredWelcomeDefaultSurvivesADatabaseReset) {
    storeWelcome(false);
    // The store is overwritten with 4096 copies of one byte, which is not a database, so the
    // launch recreates it. The welcome flag lives in the separate INI file.
    writeFile(storePath(), QByteArray(4096, '\x5a'));

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_TRUE(run.recreated());
    // Recreating the store leaves the INI setting as it was stored.
    EXPECT_EQ(storedWelcome(), QVariant(false));
}

TEST_F(StartupTest, StoreWithoutSettingsRowGetsOneAndNineMoreFunctions) {
    ASSERT_TRUE(runDriver().ended(0));
    {
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        // Only the settings row is deleted; the nine Functions stay in the store.
        context->deleteObject(context->fetch<DBModelApp>().value().first());
        ASSERT_TRUE(context->save().ok());
    }

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.syslog(), seedingLines() + startupLines());
    // Seeding runs again, adding one settings row and nine more Functions, so there are 18 in all.
    expectSeededStore(2);
}

TEST_F(StartupTest, BusyStoreIsKeptAndEndsTheProcess) {
    ASSERT_TRUE(runDriver().ended(0));
    const QByteArray before = readFile(storePath());
    {
        // Another process holding the store exclusively.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(storePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << query.lastError().text().toStdString();

        // The launch runs while this connection holds the exclusive transaction.
        const Outcome run = runDriver();

        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.plain(), QStringList{}) << "no recovery of a busy store";
        EXPECT_FALSE(run.recreated());
        const QString message = run.err.trimmed();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not create ModelStore container: ")))
            << run.err.toStdString();
        EXPECT_EQ(
            run.syslog(),
            QStringList{QStringLiteral("error|[AppLogger/ModbusQuillonApp] init() - ") + message});
        // The lock is released inside the block, so db and query are destroyed before
        // removeDatabase.
        query.exec(QStringLiteral("ROLLBACK"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_TRUE(QFileInfo::exists(storePath()));
    // The busy store comes out exactly as seeded, so the failed launch changed nothing in it.
    expectSeededStore();
}

TEST_F(StartupTest, SessionEndSignalQuitsAndKeepsUnsavedEdits) {
    // Each signal gets a fresh data folder and a new "edit" instance.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QDir(path("data")).removeRecursively();
        const auto running = startDriver(QStringLiteral("edit"));
        // The edit waits for automatic saving, about a second away.
        ASSERT_TRUE(sendSignal(*running, signal));

        const Outcome run = finish(*running);

        // Exit code 0 shows the process quit through its own path. A process killed by the signal
        // would not end this way.
        EXPECT_TRUE(run.ended(0)) << "ended by the signal instead of quitting";
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        const auto functions = context->fetch<DBModelFunction>();
        ASSERT_TRUE(functions.ok());
        ASSERT_EQ(functions.value().size(), 9);
        // The edit reached the store, so quitting saved it before automatic saving would have.
        EXPECT_EQ(functions.value().first()->name(), QStringLiteral("edited"));
    }
}

TEST_F(StartupTest, ApplicationQuitsOnSigterm) {
    QProcess process;
    startProcess(process, Launch::application());
    // The handler is in place before the store is opened.
    for (int i = 0; i < 1000 && !QFileInfo::exists(storePath() + QStringLiteral("-wal")); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(storePath() + QStringLiteral("-wal")));
    ASSERT_TRUE(sendSignal(process, SIGTERM));

    const Outcome run = finish(process);

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    // SQLite removes the -wal file when the last connection closes normally, so its absence shows
    // the store was closed.
    EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-wal")))
        << "the store was closed cleanly";
}

TEST(DatabaseAccessCommand, QuotesThePathForAShell) {
    struct Case {
        QString path;
        QString command;
    };
    // Inside double quotes, the dollar sign, backtick, double quote and backslash each get a
    // backslash. Spaces and single quotes stay as they are, because the shell takes them literally
    // there.
    const Case cases[] = {
        {QStringLiteral("/home/ann/.local/share/ModbusQuillon/ModbusQuillon.store"),
         QStringLiteral("sqlite3 \"/home/ann/.local/share/ModbusQuillon/ModbusQuillon.store\"")},
        {QStringLiteral("/home/a b/x 'y'.store"),
         QStringLiteral("sqlite3 \"/home/a b/x 'y'.store\"")},
        {QStringLiteral("/h/$HOME/`id`/\"q\"/back\\slash"),
         QStringLiteral("sqlite3 \"/h/\\$HOME/\\`id\\`/\\\"q\\\"/back\\\\slash\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(databaseAccessCommand(c.path), c.command);
}

// A second unusable store in the same minute, or a companion left from one,
// never takes the place of what was kept: the three names are free together.
TEST(UnusableStorePath, TakesTheFirstNameFreeForTheStoreAndItsCompanions) {
    struct Case {
        const char* name;
        QStringList taken; // suffixes after the store's name; "@" a dangling link
        QString kept;      // the suffix the kept store gets
    };
    // The stem carries the minute of the time given below; its seconds do not appear.
    const QString stem = QStringLiteral(".unusable-20261217-1130");
    // A name counts as taken when the store or either companion already uses it, so "-2-shm" alone
    // pushes the kept store on to "-3".
    const Case cases[] = {
        {"nothing there", {}, stem},
        {"the store's name", {stem}, stem + QStringLiteral("-2")},
        {"only a companion's name", {stem + QStringLiteral("-wal")}, stem + QStringLiteral("-2")},
        {"a dangling link", {u'@' + stem}, stem + QStringLiteral("-2")},
        {"the first two, by a store and a companion",
         {stem, stem + QStringLiteral("-2-shm")},
         stem + QStringLiteral("-3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary folder, which is removed at the end of the iteration.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString store = dir.filePath(QStringLiteral("ModbusQuillon.store"));
        for (const QString& suffix : c.taken) {
            // A leading '@' makes a link to "gone", a file that is never created. The name must
            // count as taken even though nothing exists at its target.
            if (suffix.startsWith(u'@')) {
                ASSERT_TRUE(
                    QFile::link(dir.filePath(QStringLiteral("gone")), store + suffix.mid(1)));
            } else {
                // Opening the file for writing creates it empty, which is enough to take the name.
                QFile file(store + suffix);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        EXPECT_EQ(ModbusQuillonApp::unusableStorePath(
                      store, QDateTime(QDate(2026, 12, 17), QTime(11, 30, 42))),
                  store + c.kept);
    }
}

} // namespace

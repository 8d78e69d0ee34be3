// The application's start-up, run for real in a process of its own (the
// start-up driver, or the application itself) with private home and XDG
// folders: seeding of a fresh store, recovery of a store that cannot be
// opened, the fatal ends, the log file and the single running instance.
#include "app/ModbusQuillonApp.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/FirstStartSeeding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

using DBSchemaV1::DBModelApp;
using DBSchemaV1::DBModelFunction;

// Readable failure messages for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QStringList out; // standard output, one entry per line
    QString err;

    // The system-log lines as "<level>|<text>", in order.
    QStringList syslog() const {
        QStringList lines;
        for (const QString& line : out)
            if (line.startsWith(QLatin1String("syslog|")))
                lines << line.mid(7);
        return lines;
    }
    // Standard output without the system-log lines and the driver's own lines.
    QStringList plain() const {
        QStringList lines;
        for (const QString& line : out)
            if (!line.startsWith(QLatin1String("syslog|")) &&
                !line.startsWith(QLatin1String("recreated|")) &&
                !line.startsWith(QLatin1String("windows|")) && line != QLatin1String("done"))
                lines << line;
        return lines;
    }
    bool recreated() const { return out.contains(QStringLiteral("recreated|1")); }
    bool ended(int code) const { return exitStatus == QProcess::NormalExit && exitCode == code; }
};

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

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"home", "config", "cache", "run"})
            ASSERT_TRUE(QDir().mkpath(path(sub)));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    }

    QString path(const char* sub) const { return root.path() + QLatin1Char('/') + sub; }
    // The data and state folders do not exist before the first launch.
    QString dataFolder() const { return path("data") + QStringLiteral("/ModbusQuillon"); }
    QString storePath() const { return dataFolder() + QStringLiteral("/ModbusQuillon.store"); }
    QString logFile() const {
        return path("state") + QStringLiteral("/ModbusQuillon/logs/modbusQuillon.log");
    }
    QString settingsFile() const {
        return path("config") + QStringLiteral("/ModbusQuillon/ModbusQuillon.conf");
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    void startProcess(QProcess& process, const QString& program, const QStringList& args) const {
        process.setProcessEnvironment(environment());
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    }

    Outcome finish(QProcess& process) const {
        Outcome run;
        EXPECT_TRUE(process.waitForFinished(30000));
        run.exitCode = process.exitCode();
        run.exitStatus = process.exitStatus();
        run.out =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Outcome runDriver() const {
        QProcess process;
        startProcess(process, QStringLiteral(MQ_STARTUP_DRIVER), {QStringLiteral("start")});
        return finish(process);
    }

    // A process that stays (serve or guard mode) until it has said "ready".
    std::unique_ptr<QProcess> startDriver(const QString& mode) const {
        auto process = std::make_unique<QProcess>();
        startProcess(*process, QStringLiteral(MQ_STARTUP_DRIVER), {mode});
        for (;;) {
            if (process->canReadLine()) {
                if (process->readLine().startsWith("ready"))
                    break;
                continue;
            }
            if (!process->waitForReadyRead(10000)) {
                ADD_FAILURE() << "no ready line from " << mode.toStdString() << ": "
                              << process->readAllStandardError().toStdString();
                break;
            }
        }
        return process;
    }

    // Signals a helper that still runs. One that has already ended has no
    // process id (0), and kill(0) would signal the whole process group, the
    // test runner with it: fail with the helper's output instead.
    static ::testing::AssertionResult sendSignal(QProcess& process, int signal) {
        const qint64 pid = process.processId();
        if (process.state() != QProcess::Running || pid <= 0) {
            return ::testing::AssertionFailure()
                   << "the helper is no longer running (exit code " << process.exitCode()
                   << "): " << process.readAllStandardOutput().toStdString()
                   << process.readAllStandardError().toStdString();
        }
        if (::kill(static_cast<pid_t>(pid), signal) != 0) {
            return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
        }
        return ::testing::AssertionSuccess();
    }

    static void stop(QProcess& process) {
        process.kill();
        process.waitForFinished(10000);
    }

    std::unique_ptr<DBModelContainer> openStore() const {
        DBStoreConfiguration configuration;
        configuration.storePath = storePath();
        auto created = DBModelContainer::create(configuration);
        EXPECT_TRUE(created.ok()) << (created ? "" : created.error().description.toStdString());
        return created ? std::move(created).value() : nullptr;
    }

    void writeFile(const QString& file, const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QVariant storedWelcome() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(QStringLiteral("showWelcomeOnStartup"));
    }

    void storeWelcome(bool value) const {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("showWelcomeOnStartup"), value);
        settings.sync();
    }

    // The store holds one settings row with this installation's paths and
    // the nine Functions, byte for byte and in their order.
    void expectSeededStore(qsizetype functionCopies = 1) const {
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        const auto settings = context->fetch<DBModelApp>();
        ASSERT_TRUE(settings.ok());
        ASSERT_EQ(settings.value().size(), 1);
        const DBModelApp& row = *settings.value().first();
        EXPECT_EQ(row.logURL(), logFile());
        EXPECT_EQ(row.sqlDBPath(), dataFolder());
        EXPECT_EQ(row.sqlLiteCmd(), QStringLiteral("sqlite3 \"%1\"").arg(storePath()));
        EXPECT_FALSE(row.logging());
        EXPECT_TRUE(row.firstLaunch());

        const auto functions = context->fetch<DBModelFunction>();
        ASSERT_TRUE(functions.ok());
        ASSERT_EQ(functions.value().size(), 9 * functionCopies);
        for (qsizetype i = 0; i < functions.value().size(); ++i) {
            const DBModelFunction& f = *functions.value().at(i);
            const ExpectedFunction& e = expectedFunctions[i % 9];
            SCOPED_TRACE(e.code);
            EXPECT_EQ(f.modBusFunctionValue(), e.code);
            EXPECT_EQ(f.name().toStdString(), e.name);
            EXPECT_EQ(f.requestType().toStdString(), e.requestType);
            EXPECT_EQ(f.descriptionText().toStdString(), e.descriptionText);
            EXPECT_EQ(f.usageDescription().toStdString(), e.usageDescription);
            EXPECT_TRUE(f.modBusQuillonSupported());
            EXPECT_FALSE(f.userEditable());
            EXPECT_TRUE(f.requests().isEmpty());
        }
    }

    QStringList seedingLines() const {
        QStringList lines;
        for (const char* m :
             {"Initialising Database", "Inserting a DBModelApp row",
              "Inserting Modbus TCP Functions",
              "Attempting to context.save() the initialised model", "context.save() successful"})
            lines << appLine(QString::fromLatin1(m));
        return lines;
    }

    QStringList startupLines() const {
        return {appLine(QStringLiteral("App:init() - Log filespec: ") + logFile()),
                appLine(QStringLiteral("App:init() - Database location: ") + dataFolder()),
                appLine(QStringLiteral("App:init() - Database access command: sqlite3 \"") +
                        storePath() + u'"')};
    }

    QTemporaryDir root;
};

TEST_F(StartupTest, FreshStartSeedsTheStoreAtTheFirstAttempt) {
    ASSERT_FALSE(QFileInfo::exists(path("data")));

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.syslog(), seedingLines() + startupLines());
    EXPECT_EQ(run.plain(), QStringList{}) << "no recovery on a clean install";
    EXPECT_FALSE(run.recreated());
    EXPECT_TRUE(run.out.contains(QStringLiteral("windows|9|1")))
        << "the windows' context sees what seeding saved";
    EXPECT_EQ(storedWelcome(), QVariant(true));
    EXPECT_TRUE(QFileInfo(logFile()).isFile());
    EXPECT_EQ(QFileInfo(logFile()).size(), 0) << "logging is off in a new settings row";
    expectSeededStore();
}

TEST_F(StartupTest, StoreThatCannotBeOpenedIsDeletedAndSeededAnew) {
    struct Case {
        const char* name;
        std::function<void()> breakStore;
    };
    const auto sql = [&](const QStringList& statements) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
            db.setDatabaseName(storePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    };
    const Case cases[] = {
        {"not a database",
         [&] {
             writeFile(storePath(), QByteArray("not an SQLite database\n").repeated(200));
         }},
        {"another program's database",
         [&] {
             ASSERT_TRUE(QDir().mkpath(dataFolder()));
             sql({QStringLiteral("CREATE TABLE other (x)"),
                  QStringLiteral("INSERT INTO other VALUES (1)")});
         }},
        {"another schema version",
         [&] {
             ASSERT_TRUE(runDriver().ended(0));
             sql({QStringLiteral("PRAGMA user_version = 7")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("data")).removeRecursively();
        c.breakStore();

        const Outcome run = runDriver();

        ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
        // SQLite itself removes the companions when the failed connection closes.
        EXPECT_EQ(run.plain(),
                  (QStringList{QStringLiteral("Deleted ModbusQuillon.store"),
                               QStringLiteral("ModbusQuillon.store-shm does not exist"),
                               QStringLiteral("ModbusQuillon.store-wal does not exist")}));
        EXPECT_EQ(run.syslog(), QStringList{QStringLiteral("info|ModelStore store deleted")} +
                                    seedingLines() + startupLines());
        EXPECT_TRUE(run.recreated());
        expectSeededStore();
    }
}

TEST_F(StartupTest, SecondFailureEndsTheProcessWithTheMessage) {
    struct Case {
        const char* name;
        std::function<void()> breakStore;
        QString firstLine;
    };
    const QString kept = storePath() + QStringLiteral("/keep.txt");
    const Case cases[] = {
        // A folder in the store file's place is not removed, nor what it holds.
        {"folder in the store's place", [&] { writeFile(kept, "kept"); },
         QStringLiteral("Failed deleting ModbusQuillon.store: ")},
        {"file in the data folder's place", [&] { writeFile(dataFolder(), "a file"); },
         QStringLiteral("ModbusQuillon.store does not exist")},
    };
    const QString lead =
        QStringLiteral("Could not create ModelStore container after deleting store: ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("data")).removeRecursively();
        c.breakStore();

        const Outcome run = runDriver();

        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        const QStringList out = run.plain();
        ASSERT_EQ(out.size(), 3) << run.out.join(u'\n').toStdString();
        EXPECT_TRUE(out[0].startsWith(c.firstLine)) << out[0].toStdString();
        EXPECT_EQ(out[1], QStringLiteral("ModbusQuillon.store-shm does not exist"));
        EXPECT_EQ(out[2], QStringLiteral("ModbusQuillon.store-wal does not exist"));
        const QStringList err = run.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(err.isEmpty());
        EXPECT_TRUE(err.last().startsWith(lead)) << run.err.toStdString();
        EXPECT_GT(err.last().size(), lead.size()) << "the description follows";
        EXPECT_EQ(run.syslog(),
                  (QStringList{QStringLiteral("info|ModelStore store deleted"),
                               QStringLiteral("error|[AppLogger/ModbusQuillonApp] init() - ") +
                                   err.last()}));
        EXPECT_FALSE(run.out.contains(QStringLiteral("done")));
        if (c.firstLine.startsWith(QLatin1String("Failed"))) {
            EXPECT_EQ(readFile(kept), QByteArray("kept"));
        }
    }
}

TEST_F(StartupTest, ApplicationEndsWithTheMessageOnStandardError) {
    writeFile(storePath() + QStringLiteral("/keep.txt"), "kept");

    QProcess process;
    startProcess(process, QStringLiteral(MQ_APP_BINARY), {});
    const Outcome run = finish(process);

    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out.size(), 3);
    EXPECT_TRUE(
        run.out.value(0).startsWith(QStringLiteral("Failed deleting ModbusQuillon.store: ")));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("Could not create ModelStore container after deleting store: ")))
        << run.err.toStdString();
    EXPECT_EQ(readFile(storePath() + QStringLiteral("/keep.txt")), QByteArray("kept"));
}

TEST_F(StartupTest, SecondLaunchWritesTheLogFileAtTheStoredLevel) {
    struct Case {
        const char* level;
        QStringList lines; // each after the time stamp
    };
    const QString app = QStringLiteral("Main ModbusQuillonApp ");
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

TEST_F(StartupTest, SettingsRowThatCannotBeReadOrStoredEndsTheProcess) {
    struct Case {
        const char* name;
        QStringList statements; // run on the seeded store
        QStringList syslog;     // after the recovery-free start
        QString message;        // on standard error (a prefix when it has a description)
        bool logged;            // the message is also in the system log at error level
    };
    QStringList seedingFailed = seedingLines();
    seedingFailed.last() = appLine(QStringLiteral("context.save() failed"));
    const Case cases[] = {
        // Seeding's save is refused: nothing is stored, so the row is missing.
        {"settings row missing and not storable",
         {QStringLiteral("DELETE FROM DBModelApp"),
          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DBModelApp "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")},
         seedingFailed,
         QStringLiteral("Could not locate the DBModelApp settings record"),
         false},
        // The row is there but cannot be read as a settings row.
        {"settings row unreadable",
         {QStringLiteral("UPDATE DBModelApp SET appSettingsID = 'not a uuid'")},
         {appLine(QStringLiteral("Database exists but failed to open correctly"))},
         QStringLiteral("Could not initialise Execution Manager: "),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("data")).removeRecursively();
        ASSERT_TRUE(runDriver().ended(0));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
            db.setDatabaseName(storePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : c.statements)
                ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("editor"));

        const Outcome run = runDriver();

        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.plain(), QStringList{}) << "the store is not recreated";
        EXPECT_FALSE(run.out.contains(QStringLiteral("done")));
        const QString message = run.err.trimmed();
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
        EXPECT_TRUE(QFileInfo::exists(storePath()));
    }
}

TEST_F(StartupTest, StoredWelcomeDefaultSurvivesADatabaseReset) {
    storeWelcome(false);
    writeFile(storePath(), QByteArray(4096, '\x5a'));

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_TRUE(run.recreated());
    EXPECT_EQ(storedWelcome(), QVariant(false));
}

TEST_F(StartupTest, StoreWithoutSettingsRowGetsOneAndNineMoreFunctions) {
    ASSERT_TRUE(runDriver().ended(0));
    {
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        context->deleteObject(context->fetch<DBModelApp>().value().first());
        ASSERT_TRUE(context->save().ok());
    }

    const Outcome run = runDriver();

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.syslog(), seedingLines() + startupLines());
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
        query.exec(QStringLiteral("ROLLBACK"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_TRUE(QFileInfo::exists(storePath()));
    expectSeededStore();
}

TEST_F(StartupTest, SecondInstanceHandsOverAndLeavesTheStoreUntouched) {
    // The running instance here holds only the instance lock, so the store
    // below is not its: a launch that opened it would recreate it.
    const auto running = startDriver(QStringLiteral("guard"));
    const QByteArray garbage = QByteArray("not a database ").repeated(100);
    writeFile(storePath(), garbage);

    QProcess second;
    startProcess(second, QStringLiteral(MQ_APP_BINARY), {});
    const Outcome run = finish(second);

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringList{});
    EXPECT_EQ(readFile(storePath()), garbage);
    EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-wal")));
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("ModbusQuillon.store")});
    ASSERT_TRUE(running->waitForReadyRead(5000) || running->canReadLine());
    EXPECT_EQ(running->readLine().trimmed(), QByteArray("activated"));
    stop(*running);
}

TEST_F(StartupTest, RunningInstanceIsActivatedByASecondDriver) {
    const auto running = startDriver(QStringLiteral("serve"));
    const QByteArray store = readFile(storePath());

    const Outcome run = runDriver();

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringList{QStringLiteral("handover|delivered")});
    ASSERT_TRUE(running->waitForReadyRead(5000) || running->canReadLine());
    EXPECT_EQ(running->readLine().trimmed(), QByteArray("activated"));
    stop(*running);
    EXPECT_EQ(readFile(storePath()), store);
}

TEST_F(StartupTest, InstanceLeftByACrashDoesNotBlockTheNextLaunch) {
    const auto crashed = startDriver(QStringLiteral("serve"));
    stop(*crashed); // SIGKILL: the lock and socket files stay behind
    EXPECT_FALSE(QDir(path("run")).entryList(QDir::Files | QDir::System).isEmpty());

    const Outcome run = runDriver();

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("done")));
    EXPECT_FALSE(run.recreated());

    const auto next = startDriver(QStringLiteral("serve"));
    const Outcome handedOver = runDriver();
    EXPECT_EQ(handedOver.out, QStringList{QStringLiteral("handover|delivered")});
    stop(*next);
}

TEST_F(StartupTest, SessionEndSignalQuitsAndKeepsUnsavedEdits) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QDir(path("data")).removeRecursively();
        const auto running = startDriver(QStringLiteral("edit"));
        // The edit waits for automatic saving, about a second away.
        ASSERT_TRUE(sendSignal(*running, signal));

        const Outcome run = finish(*running);

        EXPECT_TRUE(run.ended(0)) << "ended by the signal instead of quitting";
        const auto container = openStore();
        ASSERT_TRUE(container);
        auto context = container->makeContext();
        const auto functions = context->fetch<DBModelFunction>();
        ASSERT_TRUE(functions.ok());
        ASSERT_EQ(functions.value().size(), 9);
        EXPECT_EQ(functions.value().first()->name(), QStringLiteral("edited"));
    }
}

TEST_F(StartupTest, ApplicationQuitsOnSigterm) {
    QProcess process;
    startProcess(process, QStringLiteral(MQ_APP_BINARY), {});
    // The handler is in place before the store is opened.
    for (int i = 0; i < 1000 && !QFileInfo::exists(storePath() + QStringLiteral("-wal")); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(storePath() + QStringLiteral("-wal")));
    ASSERT_TRUE(sendSignal(process, SIGTERM));

    const Outcome run = finish(process);

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-wal")))
        << "the store was closed cleanly";
}

TEST(DatabaseAccessCommand, QuotesThePathForAShell) {
    struct Case {
        QString path;
        QString command;
    };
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

} // namespace

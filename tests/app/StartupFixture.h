#pragma once

// The application's start-up, run for real in processes of their own (the
// start-up driver, or the application itself) with a private home and XDG
// folders. When the tests run as root, every launched process runs as the
// ordinary user "nobody" (the home is handed to it before each launch), so
// file permissions bind it as they bind a user.
#include "model/DBModelContainer.h"
#include "support/StoreOpening.h"
#include "support/WidgetTestSupport.h" // readable Qt texts in failure messages

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

// What one launch did.
struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QStringList out; // standard output, one entry per line
    QString err;

    // The system-log lines as "<level>|<text>", in order (a kept store's time
    // as in plain()).
    QStringList syslog() const {
        QStringList lines;
        for (const QString& line : out)
            if (line.startsWith(QLatin1String("syslog|")))
                lines << withoutTime(line.mid(7));
        return lines;
    }
    // Standard output without the system-log lines and the driver's own lines;
    // the time in a kept store's name reads "<time>".
    QStringList plain() const {
        QStringList lines;
        for (const QString& line : out)
            if (!line.startsWith(QLatin1String("syslog|")) &&
                !line.startsWith(QLatin1String("recreated|")) &&
                !line.startsWith(QLatin1String("windows|")) &&
                !line.startsWith(QLatin1String("updater|")) && line != QLatin1String("done"))
                lines << withoutTime(line);
        return lines;
    }
    static QString withoutTime(QString line) {
        static const QRegularExpression stamp(QStringLiteral("\\.unusable-\\d{8}-\\d{4}(-\\d+)?"));
        return line.replace(stamp, QStringLiteral(".unusable-<time>"));
    }
    // The last line on standard error (the fatal message, after any warning).
    QString lastError() const {
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
    bool recreated() const { return out.contains(QStringLiteral("recreated|1")); }
    bool ended(int code) const { return exitStatus == QProcess::NormalExit && exitCode == code; }
};

// The user launched processes run as: "nobody" when the tests run as root,
// else the tests' own user.
class OrdinaryUser {
public:
    static const OrdinaryUser& get() {
        static const OrdinaryUser user;
        return user;
    }
    bool switches() const { return m_switch; }

    // Makes every file below the folder the user's.
    void giveTree(const QString& folder) const {
        if (!m_switch)
            return;
        ::lchown(QFile::encodeName(folder).constData(), m_uid, m_gid);
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            ::lchown(QFile::encodeName(it.next()).constData(), m_uid, m_gid);
    }

    // Runs in the child between fork and exec: only system calls here.
    void becomeInChild(int fileLimit) const {
        if (fileLimit > 0) {
            // Only the standard three count against the limit: whatever else
            // the test inherited (ctest keeps its log open, for one) goes at
            // exec. Close-on-exec rather than closed, so that QProcess's own
            // descriptors work until then.
            if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
                for (int fd = 3; fd < 4096; ++fd)
                    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
            const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
        }
        if (!m_switch)
            return;
        // Never run on as root when a step fails.
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)
            ::_exit(126);
    }

private:
    OrdinaryUser() {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            return;
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
        m_switch = true;
    }

    bool m_switch = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// How to launch one process: the start-up driver in a mode, or the
// application itself, in the home's environment unless changed.
struct Launch {
    QString program;
    QStringList arguments;
    // Unset: the home's "run" folder; an empty text leaves XDG_RUNTIME_DIR out.
    std::optional<QString> runtimeFolder;
    // The process's limit of open file descriptors; 0 keeps the tests' own.
    int fileLimit = 0;

    static Launch driver(const QString& mode = QStringLiteral("start")) {
        return {QStringLiteral(MQ_STARTUP_DRIVER), {mode}, std::nullopt, 0};
    }
    static Launch application() { return {QStringLiteral(MQ_APP_BINARY), {}, std::nullopt, 0}; }
    Launch withProgram(const QString& other) const {
        Launch copy = *this;
        copy.program = other;
        return copy;
    }
    Launch withRuntimeFolder(const QString& folder) const {
        Launch copy = *this;
        copy.runtimeFolder = folder;
        return copy;
    }
    Launch withFileLimit(int limit) const {
        Launch copy = *this;
        copy.fileLimit = limit;
        return copy;
    }
};

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"home", "config", "cache", "run", "tmp"})
            ASSERT_TRUE(QDir().mkpath(path(sub)));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    }

    QString path(const char* sub) const { return root.path() + QLatin1Char('/') + sub; }
    // The data and state folders do not exist before the first launch.
    QString dataFolder() const { return path("data") + QStringLiteral("/ModbusQuillon"); }
    QString storePath() const { return dataFolder() + QStringLiteral("/ModbusQuillon.store"); }
    // The store that start-up kept aside, without its time: "<time>".
    QString keptStoreName() const { return storePath() + QStringLiteral(".unusable-<time>"); }
    // The one store file start-up kept aside (empty when there is none).
    QString keptStore() const {
        const QStringList kept = QDir(dataFolder())
                                     .entryList({QStringLiteral("ModbusQuillon.store.unusable-*")},
                                                QDir::Files | QDir::System);
        const QStringList stores = kept.filter(QRegularExpression(QStringLiteral("\\d$")));
        return stores.size() == 1 ? dataFolder() + u'/' + stores.first() : QString();
    }
    QString lockPath() const { return dataFolder() + QStringLiteral("/ModbusQuillon.lock"); }
    QString logFile() const {
        return path("state") + QStringLiteral("/ModbusQuillon/logs/modbusQuillon.log");
    }
    QString settingsFile() const {
        return path("config") + QStringLiteral("/ModbusQuillon/ModbusQuillon.conf");
    }

    QProcessEnvironment environment(const std::optional<QString>& runtimeFolder = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        // Without a runtime folder the socket goes to the temporary folder.
        env.insert(QStringLiteral("TMPDIR"), path("tmp"));
        const QString runtime = runtimeFolder.value_or(path("run"));
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QT_PLUGIN_PATH"));
        return env;
    }

    void startProcess(QProcess& process, const Launch& launch = Launch::driver()) const {
        const OrdinaryUser& user = OrdinaryUser::get();
        user.giveTree(root.path());
        const int fileLimit = launch.fileLimit;
        process.setChildProcessModifier([&user, fileLimit] { user.becomeInChild(fileLimit); });
        process.setProcessEnvironment(environment(launch.runtimeFolder));
        process.start(launch.program, launch.arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << launch.program.toStdString();
    }

    static Outcome finish(QProcess& process) {
        Outcome run;
        if (process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(process.waitForFinished(30000));
        }
        run.exitCode = process.exitCode();
        run.exitStatus = process.exitStatus();
        run.out =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Outcome run(const Launch& launch = Launch::driver()) const {
        QProcess process;
        startProcess(process, launch);
        return finish(process);
    }
    Outcome runDriver() const { return run(); }

    // A driver that stays (serve or guard mode), once it has said "ready".
    std::unique_ptr<QProcess> startDriver(const QString& mode,
                                          const std::optional<QString>& runtimeFolder = {}) const {
        auto process = std::make_unique<QProcess>();
        Launch launch = Launch::driver(mode);
        launch.runtimeFolder = runtimeFolder;
        startProcess(*process, launch);
        for (;;) {
            if (process->canReadLine()) {
                if (process->readLine().startsWith("ready"))
                    break;
                continue;
            }
            if (!process->waitForReadyRead(10000)) {
                ADD_FAILURE() << "no ready line from " << mode.toStdString();
                break;
            }
        }
        return process;
    }

    // The next line a running driver prints, waiting for it a while.
    static QByteArray nextLine(QProcess& process) {
        for (int i = 0; i < 100 && !process.canReadLine(); ++i)
            process.waitForReadyRead(100);
        return process.readLine().trimmed();
    }

    // Sends a signal to the running process only: never to a process group
    // (a pid of 0 would signal ctest too). A helper that already ended fails
    // the test with what it printed.
    static ::testing::AssertionResult sendSignal(QProcess& process, int signal) {
        const qint64 pid = process.processId();
        if (process.state() != QProcess::Running || pid <= 0) {
            return ::testing::AssertionFailure()
                   << "the helper is no longer running (exit code " << process.exitCode()
                   << "): " << process.readAllStandardOutput().toStdString()
                   << process.readAllStandardError().toStdString();
        }
        if (::kill(static_cast<pid_t>(pid), signal) != 0)
            return ::testing::AssertionFailure() << "kill: " << std::strerror(errno);
        return ::testing::AssertionSuccess();
    }

    static void stop(QProcess& process) {
        process.kill();
        process.waitForFinished(10000);
    }

    std::unique_ptr<DBModelContainer> openStore() const {
        DBStoreConfiguration configuration;
        configuration.storePath = storePath();
        return openStoreOrFail(configuration);
    }

    static void writeFile(const QString& file, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
};

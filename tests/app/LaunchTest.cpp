// What a launch opens: the application's real launch in a process of its own,
// for every combination of the user default "showWelcomeOnStartup" and a
// recreated store; and, in this process, the shell's launch rules with
// restored windows and the first-activation observer.
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/FirstActivationObserver.h"
#include "app/WindowRestoration.h"
#include "logging/AppPaths.h"
#include "windows/ReadRequestWindowID.h"

#include "StartupFixture.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <optional>

namespace {

// The lines of a launch: "open|..." and "front|...", up to "done".
struct LaunchReport {
    // Each "open|" line adds the name after the prefix, in the order printed; "front" holds the
    // name from the last "front|" line seen, or stays empty when there is none.
    QStringList open;
    QString front;
};

// Scans the lines in order and stops at the first "done" or "alive". Any line after that is
// ignored, and so is any line with neither prefix. To read what follows "alive", a caller passes
// only the lines after it.
LaunchReport report(const QStringList& lines) {
    LaunchReport seen;
    for (const QString& line : lines) {
        if (line == QLatin1String("done") || line == QLatin1String("alive")) {
            break;
        }
        if (line.startsWith(QLatin1String("open|"))) {
            // mid(5) skips the five characters of "open|", and mid(6) below skips "front|".
            seen.open.append(line.mid(5));
        } else if (line.startsWith(QLatin1String("front|"))) {
            seen.front = line.mid(6);
        }
    }
    return seen;
}

// Reads and writes the welcome default straight in the INI settings file named by settingsFile(),
// so each case can set it before a launch and check it afterwards.
struct LaunchTest : StartupFixture {
    QVariant storedWelcome() const {
        return QSettings(settingsFile(), QSettings::IniFormat)
            .value(QStringLiteral("showWelcomeOnStartup"));
    }
    // An empty optional removes the key, which gives the "never stored" case. sync() writes the
    // file to disk before the launched process can read it.
    void storeWelcome(const std::optional<bool>& value) const {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        if (value) {
            settings.setValue(QStringLiteral("showWelcomeOnStartup"), *value);
        } else {
            settings.remove(QStringLiteral("showWelcomeOnStartup"));
        }
        settings.sync();
    }
};

} // namespace

TEST_F(LaunchTest, WelcomeDefaultAndRecreatedStoreDecideWhatOpens) {
    struct Case {
        std::optional<bool> welcome; // the stored default; none: never stored
        bool recreated;
        QStringList open;
        QString front;
        // The default the launch leaves stored; an absent default ends up stored as true.
        bool welcomeAfter;
    };
    const QString chooser = QStringLiteral("ReadRequestsWindow");
    const QString welcome = QStringLiteral("Welcome");
    const QString notice = QStringLiteral("DatabaseResetNotice");
    // The chooser opens first in every case. Welcome follows it unless the default is false, and a
    // recreated store adds the notice, which then comes to the front. For example, {absent,
    // recreated} expects chooser, Welcome and notice, with the notice in front, and true stored
    // afterwards.
    const Case cases[] = {
        {std::nullopt, false, {chooser, welcome}, welcome, true},
        {std::nullopt, true, {chooser, welcome, notice}, notice, true},
        {true, false, {chooser, welcome}, welcome, true},
        {true, true, {chooser, welcome, notice}, notice, true},
        {false, false, {chooser}, chooser, false},
        {false, true, {chooser, notice}, notice, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "welcome " << (c.welcome ? (*c.welcome ? "true" : "false") : "absent")
                     << ", recreated " << c.recreated);
        // Each case starts from an empty data directory. A recreated case then writes 4096 'x'
        // bytes where the store belongs, so the launch has to recreate it.
        QDir(path("data")).removeRecursively();
        storeWelcome(c.welcome);
        if (c.recreated) {
            writeFile(storePath(), QByteArray(4096, 'x'));
        }

        // `this->` is needed because, inside its own initializer, the name `run` already means the
        // local being declared and not the fixture's method.
        const Outcome run = this->run(Launch::driver(QStringLiteral("launch")));

        ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
        const LaunchReport seen = report(run.out);
        EXPECT_EQ(seen.open, c.open) << seen.open.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(seen.front, c.front);
        EXPECT_EQ(storedWelcome(), QVariant(c.welcomeAfter));
    }
}

TEST_F(LaunchTest, ClosingWelcomeAtFirstStartLeavesTheChooserAndTheProgramRunning) {
    Launch launch = Launch::driver(QStringLiteral("launch"));
    launch.arguments.append(QStringLiteral("close-welcome"));
    const Outcome run = this->run(launch);

    ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
    // Lines after "alive" report what stays open once Welcome has been closed.
    const qsizetype alive = run.out.indexOf(QStringLiteral("alive"));
    ASSERT_GE(alive, 0) << "closing Welcome ended the run";
    const LaunchReport after = report(run.out.mid(alive + 1));
    EXPECT_EQ(after.open, QStringList{QStringLiteral("ReadRequestsWindow")});
}

// However the run ends, the record holds the windows open until then: a
// signal that quits, the Quit event (the session manager's end), or a kill
// once the record had time to be written.
TEST_F(LaunchTest, EveryEndOfTheRunLeavesTheOpenWindowsRecorded) {
    struct Case {
        const char* name;
        const char* then; // the driver's way to go on after "done"
        int signal;       // sent after "done", 0 for none
        int exitCode;     // -1: killed
    };
    // Only the SIGKILL case skips the exit-code check (-1), since a killed process ends with no
    // code of its own.
    const Case cases[] = {
        {"SIGTERM (log-out)", "stay", SIGTERM, 0},
        {"Quit event", "quit-event", 0, 0},
        {"SIGKILL", "stay", SIGKILL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a record from the previous case from counting. Storing
        // true makes Welcome open, so the single recorded window shows that Welcome is left out of
        // the record.
        QFile::remove(settingsFile());
        storeWelcome(true);
        QProcess process;
        Launch launch = Launch::driver(QStringLiteral("launch"));
        launch.arguments.append(QString::fromLatin1(c.then));
        startProcess(process, launch);
        // Polls for up to 100 waits of at most 100 ms each, stopping once the output read contains
        // "done\n".
        for (int i = 0; i < 100 && !process.readAllStandardOutput().contains("done\n"); ++i) {
            process.waitForReadyRead(100);
        }
        if (c.signal == SIGKILL) {
            // Nothing runs at a kill: the record must have been written while
            // the program ran.
            ASSERT_TRUE(waitUntil([&] {
                return QSettings(settingsFile(), QSettings::IniFormat)
                    .contains(QStringLiteral("restoredWindows/size"));
            }));
        }
        // The Quit event case sends no signal; the driver ends through its "quit-event" argument.
        if (c.signal != 0) {
            ASSERT_TRUE(sendSignal(process, c.signal));
        }

        const Outcome run = finish(process);

        if (c.exitCode >= 0) {
            EXPECT_TRUE(run.ended(c.exitCode)) << run.err.toStdString();
        }
        QSettings settings(settingsFile(), QSettings::IniFormat);
        // beginReadArray returns the number of recorded entries.
        EXPECT_EQ(settings.beginReadArray(QStringLiteral("restoredWindows")), 1)
            << "the chooser, not the Welcome window";
        settings.setArrayIndex(0);
        EXPECT_EQ(settings.value(QStringLiteral("name")).toString(),
                  QStringLiteral("ReadRequestsWindow"));
    }
}

namespace {

// The shell's launch in this process, over a temporary store.
struct ShellLaunchTest : ::testing::Test {
    // Clears any restoration record before the test and again after it, so restored windows never
    // leak into the next test.
    ShellLaunchTest() {
        AppPaths::setApplicationName();
        QSettings().remove(WindowRestoration::settingsKey);
    }
    ~ShellLaunchTest() override { QSettings().remove(WindowRestoration::settingsKey); }

    // Returns the registry's open windows by name, followed by "DatabaseResetNotice" when the
    // shell has a notice; the notice is looked up on the shell, not in the registry.
    QStringList openWindows() {
        QStringList open;
        for (const auto& window : shell.registry().openWindows()) {
            open.append(window.name);
        }
        if (shell.notice() != nullptr) {
            open.append(QStringLiteral("DatabaseResetNotice"));
        }
        return open;
    }

    // The harness is declared first, so it is built before the shell that takes its context and
    // engine, and destroyed after it.
    EngineHarness harness;
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(ShellLaunchTest, ARestoredWindowTakesThePlaceOfTheChooser) {
    harness.store.settings();
    auto* request = harness.store.request(harness.store.device(unusedLoopbackPort()),
                                          harness.store.function(3));
    {
        // As the last quit recorded it.
        QSettings settings;
        // Writes one entry in the shape the restoration reads: kind "group", the results window's
        // name, and the request's ID as JSON.
        settings.beginWriteArray(WindowRestoration::settingsKey);
        settings.setArrayIndex(0);
        settings.setValue("kind", "group");
        settings.setValue("name", AppWindows::readRequestResults);
        settings.setValue("value", ReadRequestWindowID{request->requestID()}.toJson());
        settings.endArray();
    }
    // Restoring is on, so the restored results window opens in place of the chooser, and Welcome
    // opens and takes the keyboard.
    shell.launch({.showWelcome = true, .databaseWasRecreated = false, .restoreWindows = true});

    EXPECT_EQ(openWindows(), (QStringList{AppWindows::readRequestResults, AppWindows::welcome}));
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() != nullptr; }));
    EXPECT_EQ(QApplication::activeWindow(), shell.registry().window(AppWindows::welcome));
}

TEST_F(ShellLaunchTest, FirstActivationAsksForWelcomeOnceAndNeverAgain) {
    harness.store.settings();
    shell.launch({.showWelcome = true});
    ASSERT_NE(shell.firstActivation(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return shell.firstActivation()->hasHandledInitialActivation(); }))
        << "the application became active";
    EXPECT_EQ(openWindows(), (QStringList{AppWindows::readRequestsWindow, AppWindows::welcome}))
        << "still one Welcome window";

    // Closing Welcome must not count as the last window closing, because the chooser is still
    // open.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    shell.registry().window(AppWindows::welcome)->close();
    ASSERT_TRUE(waitUntil([&] { return shell.registry().window(AppWindows::welcome) == nullptr; }));
    // Activating the application again after Welcome is gone must not reopen it.
    shell.firstActivation()->handle(Qt::ApplicationInactive);
    shell.firstActivation()->handle(Qt::ApplicationActive);
    EXPECT_EQ(shell.registry().window(AppWindows::welcome), nullptr)
        << "a later activation does not reopen it";
    EXPECT_EQ(lastClosed.count(), 0);
}

// The first callable decides whether to open Welcome, and the second does the opening. Only the
// first Active state counts, and later ones are ignored. Handling is recorded whenever any Active
// state arrives, even when nothing opens: the last case has zero opens but still counts as
// handled.
TEST(FirstActivationObserver, ActsAtTheFirstActivePhaseOnly) {
    struct Case {
        bool showWelcome;
        std::vector<Qt::ApplicationState> states;
        int opens;
    };
    const Case cases[] = {
        {true, {Qt::ApplicationActive}, 1},
        {true, {Qt::ApplicationInactive, Qt::ApplicationHidden}, 0},
        {true,
         {Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationInactive,
          Qt::ApplicationActive},
         1},
        {false, {Qt::ApplicationActive, Qt::ApplicationActive}, 0},
    };
    for (const Case& c : cases) {
        int opens = 0;
        FirstActivationObserver observer([&] { return c.showWelcome; }, [&] { ++opens; });
        for (const Qt::ApplicationState state : c.states) {
            observer.handle(state);
        }
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(observer.hasHandledInitialActivation(),
                  std::find(c.states.begin(), c.states.end(), Qt::ApplicationActive) !=
                      c.states.end());
    }
}

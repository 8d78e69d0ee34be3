// The quit with work still running: refreshing results windows (one reading,
// one waiting in line for its Device) and a panel window whose Macro is in
// its delay. However the quit comes, the event loop stops only once every
// refresh loop, event task, monitor and execution has returned, so no
// coroutine is left suspended; under the address sanitizer's leak check the
// application's own run ends with nothing to report.
#include "app/QuitAfterTasks.h"
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "engine/EventLoopTask.h"
#include "engine/ResumeSlot.h"
#include "logging/AppPaths.h"
#include "windows/PanelItemExecutions.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "MenuTestSupport.h"
#include "StartupFixture.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Answers a read of holding registers with one register, and a write as a
// Device does, by echoing it.
FakeModbusServer::Script answeringDevice() {
    FakeModbusServer::Script script;
    script.receiveRequest().sendComputed([](const FakeModbusServer::Bytes& request) {
        const bool read = request.size() > 7 && request[7] == 0x03;
        return read ? FakeModbusServer::replyTo(request, {0x03, 0x02, 0x00, 0x2A}) : request;
    });
    return script;
}

std::size_t writesReceived(const FakeModbusServer& server) {
    std::size_t writes = 0;
    for (std::size_t i = 0; i < server.connectionCount(); ++i) {
        for (const auto& frame : server.connection(i).requests) {
            writes += frame.size() > 7 && frame[7] == 0x06 ? 1 : 0;
        }
    }
    return writes;
}

// Runs the application's event loop as the program does, with `quit`
// called from it; a watchdog ends a loop that never stops with status 2.
int execAndQuit(const std::function<void()>& quit) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(20s);
    QTimer::singleShot(0, quit);
    return QApplication::exec();
}

// The windows of the shell over the real engine, with their work running.
struct RunningWindows {
    RunningWindows() {
        AppPaths::setApplicationName();
        device.setDefaultScript(answeringDevice());
        harness.waitOnModbusDeviceBusy = true;
        PanelStore panels(harness.store);
        auto* plc = panels.device(device.port(), QStringLiteral("PLC"));
        auto* quiet = panels.device(silent.port(), QStringLiteral("Silent"));
        silentDeviceID = quiet->deviceID();
        for (auto* read : {panels.readRequest(plc, QStringLiteral("Level")),
                           panels.readRequest(quiet, QStringLiteral("Pressure")),
                           panels.readRequest(quiet, QStringLiteral("Flow"))}) {
            read->setAutomaticRefreshEnabled(true);
            read->setReadRefreshIntervalSeconds(1);
            results.push_back(shell.registry().openGroupWindow(
                AppWindows::readRequestResults, ReadRequestWindowID{read->requestID()}.toJson()));
        }
        auto* macro = panels.macro(QStringLiteral("Fill"),
                                   {panels.writeRequest(plc, QStringLiteral("Open")),
                                    panels.writeRequest(plc, QStringLiteral("Close"))},
                                   60'000);
        auto* panel = panels.panel(QStringLiteral("Pumps"));
        panels.item(panel, macro, 0);
        panelWindow = shell.registry().openGroupWindow(
            AppWindows::writeRequestPanel, panel->panelID().toString(QUuid::WithoutBraces));
        buttonsInOrder(panelWindow).first()->click();
    }

    // Every kind of wait is under way: a refresh loop per results window,
    // a read of the silent Device in its transaction and another in line,
    // the Macro's first write answered and its 60 s delay begun.
    bool everythingWaits() {
        return waitUntil([&] {
            return std::all_of(
                       results.begin(), results.end(),
                       [](QMainWindow* window) {
                           return static_cast<ReadRequestResultsWindow*>(window)->isRefreshing();
                       }) &&
                   writesReceived(device) == 1 && silent.connectionCount() == 1 &&
                   harness.engine().deviceReservationManager().waitingCount(silentDeviceID) == 1;
        });
    }

    FakeModbusServer device;
    FakeModbusServer silent; // reads and never answers
    // Long time-outs: the read of the silent Device is still waiting at quit.
    EngineHarness harness{{.timeoutSeconds = 30.0}};
    AppShell shell{harness.context(), harness.engine()};
    QUuid silentDeviceID;
    std::vector<QMainWindow*> results;
    QMainWindow* panelWindow = nullptr;
};

struct QuitCase {
    const char* name;
    std::function<void(RunningWindows&)> quit;
};

} // namespace

TEST(QuitAfterTasks, EveryQuitEndsEveryTaskBeforeTheEventLoopStops) {
    const QuitCase cases[] = {
        {"the Quit command",
         [](RunningWindows& windows) {
             menuItem(topMenu(windows.results.front(), AppMenuCommands::applicationMenu),
                      QStringLiteral("Quit Modbus Quillon"))
                 ->trigger();
         }},
        {"closing the last window",
         [](RunningWindows& windows) {
             for (QMainWindow* window : windows.shell.registry().windows()) {
                 window->close();
             }
         }},
        {"a quit with the windows still open",
         [](RunningWindows&) {
             QCoreApplication::quit();
         }},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = EventLoopTask::running();
        RunningWindows windows;
        // Longer than the watchdog: only the tasks' ends can let the quit through.
        QuitAfterTasks quitAfterTasks(windows.harness.engine(), 60s);
        ASSERT_TRUE(windows.everythingWaits());
        ASSERT_GE(EventLoopTask::running(), before + 6);

        EXPECT_EQ(execAndQuit([&] { c.quit(windows); }), 0);

        EXPECT_EQ(EventLoopTask::running(), before) << "a task left suspended";
        EXPECT_EQ(windows.harness.engine().registeredCount(), 0U);
        EXPECT_FALSE(
            windows.harness.engine().deviceReservationManager().isReserved(windows.silentDeviceID));
        EXPECT_EQ(writesReceived(windows.device), 1U) << "the Macro's second write never went";
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(QuitAfterTasks, ATaskThatDoesNotReturnHoldsTheQuitBackOnlyUntilTheLimit) {
    EngineHarness harness;
    QuitAfterTasks quitAfterTasks(harness.engine(), 200ms);
    const std::size_t before = EventLoopTask::running();
    const auto slot = ResumeSlot<int>::create();
    std::optional<int> kept;
    [](std::shared_ptr<ResumeSlot<int>> slot, std::optional<int>& kept) -> EventLoopTask {
        kept = co_await slot->wait();
    }(slot, kept);

    EXPECT_EQ(execAndQuit([] { QCoreApplication::quit(); }), 0);

    EXPECT_EQ(EventLoopTask::running(), before + 1) << "the quit went ahead without it";
    slot->set(1);
    EXPECT_TRUE(waitUntil([&] { return EventLoopTask::running() == before; }));
    EXPECT_EQ(kept, 1);
}

// As the application has it (ApplicationRun makes it with its default): a
// task that does not return holds the quit back for 5 s, and no longer.
TEST(QuitAfterTasks, TheApplicationsLimitIsFiveSeconds) {
    EngineHarness harness;
    QuitAfterTasks quitAfterTasks(harness.engine());
    const std::size_t before = EventLoopTask::running();
    const auto slot = ResumeSlot<int>::create();
    [](std::shared_ptr<ResumeSlot<int>> slot) -> EventLoopTask {
        co_await slot->wait();
    }(slot);

    QElapsedTimer took;
    took.start();
    EXPECT_EQ(execAndQuit([] { QCoreApplication::quit(); }), 0);
    EXPECT_GE(took.elapsed(), 4900);
    EXPECT_LT(took.elapsed(), 60000);

    slot->set(1);
    EXPECT_TRUE(waitUntil([&] { return EventLoopTask::running() == before; }));
}

// The application as it runs, in a process of its own, quit with the Quit
// command while its windows and a Macro work. Under the address sanitizer
// (ASAN_OPTIONS=detect_leaks=1) the leak check runs when that process ends.
struct QuitTheApplication : StartupFixture {};

TEST_F(QuitTheApplication, NoTaskIsLeftSuspendedAndNothingLeaks) {
    FakeModbusServer device;
    device.setDefaultScript(answeringDevice());
    FakeModbusServer silent;
    const Launch quit{
        QStringLiteral(MQ_STARTUP_DRIVER),
        {QStringLiteral("quit"), QString::number(device.port()), QString::number(silent.port())},
        std::nullopt,
        0};

    const Outcome run = this->run(quit);

    EXPECT_TRUE(run.ended(0)) << run.exitCode << "\n" << run.err.toStdString();
    QStringList before;
    for (const QString& line : run.out) {
        if (line.startsWith(QLatin1String("before|"))) {
            before = line.split(u'|');
        }
    }
    ASSERT_EQ(before.size(), 3) << run.out.join(u'\n').toStdString();
    EXPECT_EQ(before[2], QStringLiteral("3")) << "every results window refreshed until the quit";
    EXPECT_GE(before[1].toInt(), 6) << "the refresh loops, reads, the Macro and its monitor ran";
    EXPECT_TRUE(run.out.contains(QStringLiteral("after|0"))) << run.out.join(u'\n').toStdString();
    EXPECT_EQ(writesReceived(device), 1U) << "the Macro was in its delay at the quit";
    for (const char* report : {"Sanitizer", "runtime error", "leak"}) {
        EXPECT_FALSE(run.err.contains(QLatin1String(report))) << run.err.toStdString();
    }
}

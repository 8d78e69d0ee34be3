// Runs the application's real start-up in a process of its own for the
// start-up tests. Every system-log line is printed to standard output as
// "syslog|<level>|<text>" at the moment it is written, so it interleaves with
// the start-up's own output lines in their true order.
//
//   app_StartupDriver start   claim the instance and run the start-up, then
//                             print "windows|<Functions>|<settings rows>"
//                             as the windows' context sees them,
//                             "recreated|0/1" and "done" and end; when
//                             another instance runs, hand over and print
//                             "handover|delivered" or "handover|failed".
//   app_StartupDriver serve   the same start-up, then "ready"; stays until
//                             killed, printing "activated" for each handover.
//   app_StartupDriver guard   claim the instance only (the store is never
//                             opened), then as serve.
//   app_StartupDriver edit    the same start-up, then renames the Function of
//                             code 1 to "edited" in the windows' context
//                             without saving, prints "ready" and runs until
//                             it quits (SIGTERM quits it as log-out does).
//   app_StartupDriver launch [close-welcome|stay|quit-event]
//                             the application's whole launch as the program
//                             runs it; once a window is active, prints
//                             "open|<key>" for each open window in the order
//                             opened (a single window's identifier, a group
//                             window's "group=value", "DatabaseResetNotice"),
//                             "front|<key>" for the active one, and "done".
//                             With close-welcome it then closes the Welcome
//                             window and prints the windows again with
//                             "alive" first, unless closing it ended the run.
//                             With stay it runs on until it quits (SIGTERM
//                             quits it as log-out does). With quit-event it
//                             then gets the application's Quit event, as
//                             when the session manager ends the session.
//   app_StartupDriver quit <port> <silent port>
//                             the application's whole launch, on a store
//                             given, once open, three Read Requests that
//                             refresh each second (one of the Device at
//                             <port>, two of the Device at <silent port>,
//                             which never answers, so that one reads and
//                             one waits in line) and a panel with a Macro
//                             of two writes 60 s apart; opens their
//                             windows, presses the Macro and, 2 s later,
//                             quits with the Quit command. Prints
//                             "before|<tasks>|<refreshing windows>" right before
//                             the quit and "after|<tasks>" once the event
//                             loop has stopped: the coroutine tasks of the
//                             main thread that have not returned.
//
// "start" also prints "updater|<created>|<windows>": whether start-up created
// the update controller, and how many windows existed then.
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/ApplicationRun.h"
#include "app/ModbusQuillonApp.h"
#include "app/ProcessOutput.h"
#include "app/QuitOnSignal.h"
#include "app/UpdaterController.h"
#include "engine/EventLoopTask.h"
#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "logging/SystemLog.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "windows/PanelItemButton.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "MenuTestSupport.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class PrintingSystemLog final : public SystemLog {
public:
    void write(const SystemLogEntry& entry) override {
        static const char* const names[] = {"debug", "info", "notice", "error", "fault"};
        ProcessOutput::printLine(QStringLiteral("syslog|") +
                                 QString::fromLatin1(names[static_cast<int>(entry.level)]) +
                                 QLatin1Char('|') + QString::fromStdString(entry.text()));
    }
};

// The key a window of the run is known by, or an empty text.
QString keyOf(AppShell& shell, const QWidget* window) {
    if (window != nullptr && window == shell.notice()) {
        return QStringLiteral("DatabaseResetNotice");
    }
    for (const WindowRegistry::OpenWindow& open : shell.registry().openWindows()) {
        if (open.window == window) {
            return open.isGroup ? open.name + QLatin1Char('=') + open.value : open.name;
        }
    }
    return {};
}

void printWindows(AppShell& shell) {
    for (const WindowRegistry::OpenWindow& open : shell.registry().openWindows()) {
        ProcessOutput::printLine(QStringLiteral("open|") + keyOf(shell, open.window));
    }
    if (shell.notice() != nullptr) {
        ProcessOutput::printLine(QStringLiteral("open|DatabaseResetNotice"));
    }
    ProcessOutput::printLine(QStringLiteral("front|") + keyOf(shell, QApplication::activeWindow()));
}

// Runs the application's launch and reports its windows.
int launch(QApplication& qapp, const QByteArray& then) {
    ApplicationRun run;
    run.start();
    AppShell& shell = *run.shell();
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Settled: a window is active (or, at worst, after 5 s).
        if (QApplication::activeWindow() == nullptr && ++polls < 250) {
            return;
        }
        poll.stop();
        printWindows(shell);
        ProcessOutput::printLine(QStringLiteral("done"));
        if (then == "stay") {
            return;
        }
        if (then == "quit-event") {
            QCoreApplication::postEvent(&qapp, new QEvent(QEvent::Quit));
            return;
        }
        if (then != "close-welcome") {
            QCoreApplication::exit(0);
            return;
        }
        if (QWidget* welcome = shell.registry().window(AppWindows::welcome)) {
            welcome->close();
        }
        QTimer::singleShot(500, [&shell] {
            ProcessOutput::printLine(QStringLiteral("alive"));
            printWindows(shell);
            QCoreApplication::exit(0);
        });
    });
    poll.start(20);
    return qapp.exec();
}

// Everything the quit must end: refreshing results windows, one of them
// reading and one waiting in line, and a Macro in its delay.
struct RunningWork {
    QList<DBSchemaV1::DBModelRequest*> reads;
    DBSchemaV1::DBModelPanel* panel = nullptr;
};

RunningWork storeRunningWork(DBModelContext& context, std::uint16_t port,
                             std::uint16_t silentPort) {
    using namespace DBSchemaV1;
    const auto function = [&context](int code) {
        const auto found = context.fetch<DBModelFunction>(
            {.predicate =
                 [code](const DBModelFunction& f) { return f.modBusFunctionValue() == code; },
             .sortBy = {},
             .fetchLimit = {}});
        return found && !found.value().isEmpty() ? found.value().first() : nullptr;
    };
    if (const auto settings = context.fetch<DBModelApp>();
        settings && !settings.value().isEmpty()) {
        settings.value().first()->setWaitOnModbusDeviceBusy(true);
    }
    const auto request = [&context](DBModelDevice* device, DBModelFunction* function,
                                    const QString& name) {
        auto* request = context.create<DBModelRequest>(true, name, name);
        request->setDevice(device);
        request->setFunction(function);
        return request;
    };
    const auto read = [&](DBModelDevice* device, const QString& name) {
        auto* read = request(device, function(3), name);
        read->setModBusRegisterQuantity(1);
        read->setAutomaticRefreshEnabled(true);
        read->setReadRefreshIntervalSeconds(1);
        return read;
    };
    const auto write = [&](DBModelDevice* device, const QString& name) {
        auto* write = request(device, function(6), name);
        write->setModBusRegisterAddress(1);
        write->setModBusRegisterValue(42);
        return write;
    };

    auto* device =
        context.create<DBModelDevice>(QStringLiteral("PLC"), QStringLiteral("127.0.0.1"), port, 1);
    auto* silent = context.create<DBModelDevice>(QStringLiteral("Silent"),
                                                 QStringLiteral("127.0.0.1"), silentPort, 1);
    RunningWork work;
    work.reads = {read(device, QStringLiteral("Level")), read(silent, QStringLiteral("Pressure")),
                  read(silent, QStringLiteral("Flow"))};
    auto* macro = context.create<DBModelMacro>(QStringLiteral("Fill"), QStringLiteral("Fill"),
                                               QString(), true);
    context.create<DBModelMacroRequest>(macro, write(device, QStringLiteral("Open")), 60'000, 0);
    context.create<DBModelMacroRequest>(macro, write(device, QStringLiteral("Close")), 0, 1);
    work.panel = context.create<DBModelPanel>(QStringLiteral("Pumps"), true);
    context.create<DBModelPanelItem>(work.panel, nullptr, macro, 0);
    context.save();
    return work;
}

QString taskCount() {
    return QString::number(EventLoopTask::running());
}

// Runs the launch, starts the work, then quits as the Quit command does.
int quitWhileRunning(QApplication& qapp, std::uint16_t port, std::uint16_t silentPort) {
    ApplicationRun run;
    run.start();
    AppShell& shell = *run.shell();
    const RunningWork work =
        storeRunningWork(run.app().DBContainer().mainContext(), port, silentPort);
    QList<QPointer<ReadRequestResultsWindow>> readWindows;
    QMainWindow* results = nullptr;
    for (const auto* read : work.reads) {
        results = shell.registry().openGroupWindow(AppWindows::readRequestResults,
                                                   ReadRequestWindowID{read->requestID()}.toJson());
        readWindows.append(qobject_cast<ReadRequestResultsWindow*>(results));
    }
    QMainWindow* panel = shell.registry().openGroupWindow(
        AppWindows::writeRequestPanel, work.panel->panelID().toString(QUuid::WithoutBraces));
    if (results == nullptr || panel == nullptr || panel->findChild<PanelItemButton*>() == nullptr) {
        return 3;
    }
    panel->findChild<PanelItemButton*>()->click();

    QTimer::singleShot(2000, results, [results, readWindows] {
        const auto refreshing =
            std::count_if(readWindows.begin(), readWindows.end(),
                          [](const auto& window) { return window && window->isRefreshing(); });
        ProcessOutput::printLine(QStringLiteral("before|") + taskCount() + QLatin1Char('|') +
                                 QString::number(refreshing));
        QAction* quit = menuItem(topMenu(results, AppMenuCommands::applicationMenu),
                                 QStringLiteral("Quit Modbus Quillon"));
        if (quit == nullptr) {
            QCoreApplication::exit(4);
            return;
        }
        quit->trigger();
    });
    const int status = qapp.exec();
    ProcessOutput::printLine(QStringLiteral("after|") + taskCount());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    AppPaths::setApplicationName();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("quit") && argc > 3) {
        QApplication qapp(argc, argv);
        return quitWhileRunning(qapp, static_cast<std::uint16_t>(std::atoi(argv[2])),
                                static_cast<std::uint16_t>(std::atoi(argv[3])));
    }
    if (mode == QLatin1String("launch")) {
        QApplication qapp(argc, argv);
        SystemLog::install(std::make_shared<PrintingSystemLog>());
        return launch(qapp, argc > 2 ? QByteArray(argv[2]) : QByteArray());
    }
    QCoreApplication qapp(argc, argv);
    if (mode != QLatin1String("start") && mode != QLatin1String("serve") &&
        mode != QLatin1String("guard") && mode != QLatin1String("edit")) {
        std::fprintf(stderr, "usage: %s start|serve|guard|edit|launch|quit\n", argv[0]);
        return 2;
    }
    QuitOnSignal quitOnSignal;
    SystemLog::install(std::make_shared<PrintingSystemLog>());

    ModbusQuillonApp app;
    QObject::connect(&app, &ModbusQuillonApp::activationRequested,
                     [] { ProcessOutput::printLine(QStringLiteral("activated")); });

    if (app.claimInstance() == SingleInstance::Claim::otherInstanceRunning) {
        QObject::connect(&app, &ModbusQuillonApp::handOverFinished, [](bool delivered) {
            ProcessOutput::printLine(delivered ? QStringLiteral("handover|delivered")
                                               : QStringLiteral("handover|failed"));
            QCoreApplication::exit(delivered ? 0 : 1);
        });
        app.handOverToRunningInstance();
        return qapp.exec();
    }

    if (mode != QLatin1String("guard")) {
        app.init();
        FileLogger::shared().flush();
        // What the windows' context, made before seeding ran, sees of it.
        DBModelContext& windows = app.DBContainer().mainContext();
        const auto functions = windows.fetchCount<DBSchemaV1::DBModelFunction>();
        const auto settings = windows.fetchCount<DBSchemaV1::DBModelApp>();
        ProcessOutput::printLine(QStringLiteral("windows|%1|%2")
                                     .arg(functions ? functions.value() : -1)
                                     .arg(settings ? settings.value() : -1));
        ProcessOutput::printLine(QStringLiteral("recreated|") +
                                 (ModbusQuillonApp::databaseWasRecreated() ? u'1' : u'0'));
        ProcessOutput::printLine(QStringLiteral("updater|%1|%2")
                                     .arg(UpdaterController::exists() ? 1 : 0)
                                     .arg(QApplication::topLevelWidgets().size()));
    }
    if (mode == QLatin1String("edit")) {
        const auto functions = app.DBContainer().mainContext().fetch<DBSchemaV1::DBModelFunction>(
            {.predicate =
                 [](const DBSchemaV1::DBModelFunction& f) { return f.modBusFunctionValue() == 1; },
             .sortBy = {},
             .fetchLimit = {}});
        if (!functions || functions.value().isEmpty())
            return 3;
        functions.value().first()->setName(QStringLiteral("edited"));
    }
    if (mode == QLatin1String("start")) {
        ProcessOutput::printLine(QStringLiteral("done"));
        return 0;
    }
    ProcessOutput::printLine(QStringLiteral("ready"));
    return qapp.exec();
}

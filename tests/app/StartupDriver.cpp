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
//
// "start" also prints "updater|<created>|<windows>": whether start-up created
// the update controller, and how many windows existed then.
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/ApplicationRun.h"
#include "app/ModbusQuillonApp.h"
#include "app/ProcessOutput.h"
#include "app/QuitOnSignal.h"
#include "app/UpdaterController.h"
#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "logging/SystemLog.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    AppPaths::setApplicationName();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("launch")) {
        QApplication qapp(argc, argv);
        SystemLog::install(std::make_shared<PrintingSystemLog>());
        return launch(qapp, argc > 2 ? QByteArray(argv[2]) : QByteArray());
    }
    QCoreApplication qapp(argc, argv);
    if (mode != QLatin1String("start") && mode != QLatin1String("serve") &&
        mode != QLatin1String("guard") && mode != QLatin1String("edit")) {
        std::fprintf(stderr, "usage: %s start|serve|guard|edit|launch\n", argv[0]);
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

/*
 * Either becomes the running instance or hands over to the one already running. start() claims the
 * instance before anything else. When another instance holds the claim, handOver() asks it forward
 * and ends the event loop with its result. Otherwise init() runs, and launch() makes the shell and
 * wires activation, signals and the wait for tasks into it.
 */
#include "app/ApplicationRun.h"

#include "app/AppShell.h"
#include "app/QuitAfterTasks.h"
#include "model/DBModelContainer.h"
#include "widgets/Symbols.h"

#include <QApplication>

#include <cstdio>

ApplicationRun::ApplicationRun() = default;

ApplicationRun::~ApplicationRun() = default;

void ApplicationRun::start() {
    // Checked before the store is touched: a second launch must never open,
    // let alone recreate, the store of the running instance.
    if (m_app.claimInstance() == SingleInstance::Claim::otherInstanceRunning) {
        // Returns without init(), so no store or shell is ever made in this process.
        handOver();
        return;
    }
    m_app.init();
    launch();
}

void ApplicationRun::handOver() {
    connect(&m_app, &ModbusQuillonApp::handOverFinished, this, [](bool delivered) {
        if (!delivered) {
            std::fputs("ModbusQuillon is already running but did not answer\n", stderr);
        }
        // Exits with status 0 when the running instance answered; otherwise it prints the message
        // and exits with status 1.
        QCoreApplication::exit(delivered ? 0 : 1);
    });
    m_app.handOverToRunningInstance();
}

void ApplicationRun::launch() {
    // The desktop entry's name, so the desktop shows the window under its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(MQ_APPLICATION_ID));
    QGuiApplication::setWindowIcon(Symbols::icon(QString::fromLatin1(Symbols::logoName), QColor()));

    // The shell is made only after init(), because it takes references to the container's main
    // context and the engine.
    m_shell =
        std::make_unique<AppShell>(m_app.DBContainer().mainContext(), m_app.executionManager());
    m_shell->showStoreProblems(m_app.storeProblems());
    connect(&m_app, &ModbusQuillonApp::activationRequested, this, [this] { m_shell->activate(); });
    m_quitAfterTasks = std::make_unique<QuitAfterTasks>(m_app.executionManager());
    // While QuitAfterTasks reports that the run is ending, windows closed by that quit pass
    // without a save.
    m_shell->setEndingElsewhere([this] { return m_quitAfterTasks->ending(); });
    // A signal quits through the shell, so it takes the same save path as the Quit command.
    m_quitOnSignal.setQuitHandler([this] { m_shell->quit(); });
    m_shell->launch({.showWelcome = ModbusQuillonApp::showWelcomeOnStartup(),
                     .databaseWasRecreated = ModbusQuillonApp::databaseWasRecreated(),
                     .keptStore = ModbusQuillonApp::keptStorePath(),
                     .restoreWindows = true});
}

// One run of the application, from the start of main to the event loop: the
// running instance's start-up and launch windows, or, when another instance
// runs already, the hand-over to it. main makes the QApplication, then
//
//     ApplicationRun run;
//     run.start();
//     return qapplication.exec();
#pragma once

#include "app/ModbusQuillonApp.h"
#include "app/QuitOnSignal.h"

#include <QObject>

#include <memory>

class AppShell;
class QuitAfterTasks;

class ApplicationRun : public QObject {
    Q_OBJECT

public:
    ApplicationRun();
    ~ApplicationRun() override;

    // Becomes the running instance: runs the start-up (which ends the process
    // on a fatal error) and opens the launch windows. Or asks the running
    // instance to come forward; the event loop then ends with status 0, or 1
    // when it did not answer.
    void start();

    ModbusQuillonApp& app() { return m_app; }
    // The windows; null when this launch handed over.
    AppShell* shell() const { return m_shell.get(); }

private:
    void handOver();
    void launch();

    // First: the session's end quits normally from the moment the store is
    // opened.
    QuitOnSignal m_quitOnSignal;
    ModbusQuillonApp m_app;
    // After m_app: the windows go before the engine and the store.
    std::unique_ptr<AppShell> m_shell;
    // Holds a quit back until the windows' and the engine's tasks have returned.
    std::unique_ptr<QuitAfterTasks> m_quitAfterTasks;
};

// The application's windows and menus for one run: the window registry with
// every window registered, a menu bar built from the command table for each
// window it opens, what a launch opens, and the quit that records the windows
// to restore. Made after start-up; destroyed before the engine and the store,
// so windows go first.
#pragma once

#include "app/DatabaseResetNotice.h"
#include "app/LastWindowClose.h"
#include "app/MenuCommand.h"
#include "app/QuitSave.h"
#include "app/WindowRegistry.h"
#include "app/WindowRestoration.h"
#include "app/WindowRestorationKeeper.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class DBModelContext;

class ExecutionManager;
class FirstActivationObserver;
class QMessageBox;
class StoreProblemReporter;

// What a launch opens besides the Read Requests chooser. The defaults open
// the chooser only.
struct AppLaunchConditions {
    // The user default "showWelcomeOnStartup": the Welcome window opens.
    bool showWelcome = false;
    // Start-up recreated the store: the notice opens, in front.
    bool databaseWasRecreated = false;
    // Where start-up kept the old store (named by the notice); may be empty.
    QString keptStore = {};
    // The windows open at the last quit come back (WindowRestoration).
    bool restoreWindows = false;
};

class AppShell {
public:
    AppShell(DBModelContext& context, ExecutionManager& executionManager);
    ~AppShell();

    WindowRegistry& registry() { return m_registry; }
    const std::vector<MenuCommand>& commands() const { return m_commands; }

    // Every window opened from now on, but the About box and the Welcome window,
    // shows the store's problems above its content.
    void showStoreProblems(StoreProblemReporter& reporter);

    // Opens the windows of a launch, front last: the restored windows, or the
    // Read Requests chooser when none came back; the Welcome window; the
    // database notice. Then waits for the application's first activation.
    void launch(const AppLaunchConditions& conditions = {});
    // A later launch asked this one to come forward: the last active window,
    // else the notice, else the Read Requests chooser.
    void activate();
    // Saves what the user typed (QuitSave), records the windows to restore,
    // then closes every window and ends the run. The Quit command, and a
    // signal. When the save fails the user is asked first (QuitSaveQuestion):
    // quitting anyway loses the edits; staying keeps them on screen.
    void quit();
    // The session manager asks the program to save before the session ends
    // (the application's commitDataRequest comes here).
    void sessionEnding(const QuitSave::SessionEnd& session);
    // The question while it is open.
    QMessageBox* quitQuestion() const;
    // The save every end of the run goes through (closing the last window too).
    QuitSave& quitSave() { return m_quitSave; }
    // Something else ends the run (the quit that waits for the tasks): the
    // windows it closes pass without a save.
    void setEndingElsewhere(std::function<bool()> ending) { m_endingElsewhere = std::move(ending); }

    // Keeps the record of the windows to restore current while the run goes.
    WindowRestorationKeeper& restorationKeeper() { return m_restorationKeeper; }

    // The database notice while it is open.
    DatabaseResetNotice* notice() const { return m_notice; }
    // Set by launch().
    FirstActivationObserver* firstActivation() const { return m_firstActivation.get(); }

private:
    void showNotice(const QString& keptStore);
    void quitNow();

    QuitSave m_quitSave;
    // Set once the run's windows are closing for good.
    bool m_ending = false;
    std::function<bool()> m_endingElsewhere;
    LastWindowClose m_lastWindowClose{m_quitSave, [this] {
                                          return m_ending ||
                                                 (m_endingElsewhere && m_endingElsewhere());
                                      }};
    WindowRegistry m_registry;
    std::vector<MenuCommand> m_commands;
    WindowRestoration m_restoration;
    // After the registry: it stops watching before the registry deletes the
    // windows still open.
    WindowRestorationKeeper m_restorationKeeper{m_registry, m_restoration};
    QPointer<DatabaseResetNotice> m_notice;
    std::unique_ptr<FirstActivationObserver> m_firstActivation;
};

/*
 * Assembles the run's windows and menus. The constructor registers every window, builds the
 * command table, and gives each window the registry creates a menu bar or shortcuts. launch()
 * opens the start-up windows and the optional database notice, then watches for the first
 * activation. Every quit path, whether Quit, a signal or the session's end, goes through
 * m_quitSave before quitNow() records the windows to restore and closes them all.
 */
#include "app/AppShell.h"

#include "app/AboutView.h"
#include "app/AppMenuCommands.h"
#include "app/AppWindows.h"
#include "app/DatabaseResetNotice.h"
#include "app/FirstActivationObserver.h"
#include "app/MenuBarBuilder.h"
#include "app/MnemonicCues.h"
#include "app/StoreNoticeBars.h"
#include "app/StoreProblemReporter.h"
#include "app/UpdaterController.h"
#include "app/Welcome.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

AppShell::AppShell(DBModelContext& context, ExecutionManager& executionManager)
    : m_quitSave(context)
    , m_commands(AppMenuCommands::table(m_registry, [this] { quit(); }))
    // The operational windows come back at the next launch; the others do not.
    , m_restoration({AppWindows::readRequestsWindow, AppWindows::writeRequestsWindow},
                    {AppWindows::readRequestResults, AppWindows::writeRequestPanel}) {
    // The Help menu's web items show their symbol, whatever the platform's default.
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    // Installed before any window exists, so every window the registry opens gets the cues.
    MnemonicCues::install();
    AppWindows::registerAll({context, executionManager, m_registry});
    // The About box has the shortcuts without a menu bar; every other window
    // has the menu bar.
    QObject::connect(&m_registry, &WindowRegistry::windowCreated, &m_registry,
                     [this](QMainWindow* window) {
                         // The About box takes only the shortcuts; every other registry window
                         // gets the full menu bar.
                         if (qobject_cast<AboutView*>(window) != nullptr) {
                             MenuBarBuilder::installShortcuts(window, m_commands);
                         } else {
                             MenuBarBuilder::install(window, m_commands);
                         }
                     });
    // Windows made by the updater come from outside the registry, so they get their shortcuts
    // through this separate signal.
    QObject::connect(
        &UpdaterController::shared(), &UpdaterController::windowCreated, &m_registry,
        [this](QWidget* window) { MenuBarBuilder::installShortcuts(window, m_commands); });
    // The session manager's request to save before the session ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, &m_registry,
                         [this](QSessionManager& manager) {
                             // Passes the session manager to QuitSave as two callbacks: whether
                             // the user may be asked, and how to cancel the session's end.
                             sessionEnding({[&manager] { return manager.allowsInteraction(); },
                                            [&manager] {
                                                manager.cancel();
                                            }});
                         });
    }
}

void AppShell::showStoreProblems(StoreProblemReporter& reporter) {
    // Keeps a pointer to the reporter, so it must outlive the shell. Only windows created after
    // this call get the notice bars.
    m_quitSave.setReporter(&reporter);
    QObject::connect(&m_registry, &WindowRegistry::windowCreated, &m_registry,
                     [&reporter](QMainWindow* window) {
                         if (qobject_cast<AboutView*>(window) == nullptr &&
                             qobject_cast<Welcome*>(window) == nullptr) {
                             StoreNoticeBars::install(window, reporter);
                         }
                     });
}

AppShell::~AppShell() {
    // m_notice is a QPointer, so it is null once the notice has closed and deleted itself. If the
    // notice is still open, it is deleted along with the shell.
    delete m_notice.data();
}

void AppShell::launch(const AppLaunchConditions& conditions) {
    // restore() runs only when restoration is asked for. Restoring zero windows counts as none, so
    // the chooser opens instead.
    const bool restored = conditions.restoreWindows && m_restoration.restore(m_registry) > 0;
    if (!restored) {
        m_registry.openWindow(AppWindows::readRequestsWindow);
    }
    // Each window opened later comes in front, so the Welcome window and then the notice end up
    // above the first windows.
    if (conditions.showWelcome) {
        m_registry.openWindow(AppWindows::welcome);
    }
    if (conditions.databaseWasRecreated) {
        showNotice(conditions.keptStore);
    }
    // The Welcome window is asked for again at the first activation. An open
    // one is left where it is, so the notice stays in front of it.
    m_firstActivation = std::make_unique<FirstActivationObserver>(
        [showWelcome = conditions.showWelcome] { return showWelcome; },
        [this] {
            // Asks for the Welcome window only when none is open, so an open one stays behind the
            // notice.
            if (m_registry.window(AppWindows::welcome) == nullptr) {
                m_registry.openWindow(AppWindows::welcome);
            }
        });
    m_firstActivation->watch();
}

void AppShell::showNotice(const QString& keptStore) {
    // Has no parent, so the notice is its own top-level window. WA_DeleteOnClose frees it when it
    // closes, which nulls m_notice.
    m_notice = new DatabaseResetNotice(keptStore);
    m_notice->setAttribute(Qt::WA_DeleteOnClose);
    MenuBarBuilder::installShortcuts(m_notice, m_commands);
    WindowRegistry::bringForward(m_notice);
}

void AppShell::activate() {
    // Returns when a window was brought forward. Otherwise it falls back to the notice, then to a
    // new chooser.
    if (m_registry.bringLastActiveForward()) {
        return;
    }
    if (m_notice != nullptr) {
        WindowRegistry::bringForward(m_notice);
        return;
    }
    m_registry.openWindow(AppWindows::readRequestsWindow);
}

void AppShell::quit() {
    // quitNow runs only after the save succeeds or the user chooses to quit anyway. If the user
    // stays, nothing closes.
    m_quitSave.request(QuitSave::Ending::quit, QApplication::activeWindow(), [this] { quitNow(); });
}

void AppShell::sessionEnding(const QuitSave::SessionEnd& session) {
    m_quitSave.sessionEnding(session, [this] { quitNow(); });
}

QMessageBox* AppShell::quitQuestion() const {
    return m_quitSave.question();
}

void AppShell::quitNow() {
    // Setting m_ending makes m_lastWindowClose's predicate return true, so the windows closed
    // below pass without another save.
    m_ending = true;
    // Before any window closes: closing them empties the registry.
    m_restorationKeeper.recordAndStop();
    AppMenuCommands::quit();
}

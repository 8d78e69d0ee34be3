/*
 * Builds the menu table in menu order. Each row gives a menu path, a title, an optional shortcut,
 * an optional symbol name ("network" for the web pages) and the action to run. Window items open a
 * registry identifier, Help web items open a product page, and Quit runs the caller's callback.
 * AppShell routes that callback through its save before quit() closes everything.
 */
#include "app/AppMenuCommands.h"

#include "app/AppLinks.h"
#include "app/AppWindows.h"
#include "app/UpdaterController.h"
#include "app/WindowRegistry.h"

#include <QApplication>

std::vector<MenuCommand> AppMenuCommands::table(WindowRegistry& registry,
                                                const std::function<void()>& quitApplication) {
    // Takes an identifier and returns an action that holds the identifier by value and the
    // registry by reference. The registry must therefore outlive the table's actions; AppShell
    // owns both.
    const auto open = [&registry](const QString& identifier) {
        return [&registry, identifier] {
            registry.openWindow(identifier);
        };
    };
    // Each action holds its own copy of the page path.
    const auto openPage = [](const QString& path) {
        return [path] {
            AppLinks::open(path);
        };
    };
    const QString network = QStringLiteral("network");

    // The settings rows sit one level below the application menu, in a submenu titled
    // "Settings...".
    const QStringList settingsMenu{applicationMenu, QStringLiteral("Settings...")};

    return {
        {{applicationMenu},
         QStringLiteral("About Modbus Quillon"),
         {},
         {},
         open(AppWindows::about)},
        {{applicationMenu},
         QStringLiteral("Check for Updates\u2026"),
         {},
         {},
         [] {
             // Goes straight to the shared updater rather than the registry, so the updater's
             // windows are made outside the registry.
             UpdaterController::shared().checkForUpdates();
         }},
        MenuCommand::divider({applicationMenu}),

        {{applicationMenu},
         QStringLiteral("Modbus TCP Function reference"),
         {},
         {},
         open(AppWindows::functions)},
        {settingsMenu, QStringLiteral("Application"), {}, {}, open(AppWindows::appSettings)},
        MenuCommand::divider(settingsMenu),
        {settingsMenu, QStringLiteral("Devices"), {}, {}, open(AppWindows::devices)},
        {settingsMenu, QStringLiteral("Requests"), {}, {}, open(AppWindows::requests)},
        MenuCommand::divider(settingsMenu),
        {settingsMenu, QStringLiteral("Macros"), {}, {}, open(AppWindows::macros)},
        {settingsMenu,
         QStringLiteral("Write request panels"),
         {},
         {},
         open(AppWindows::writeRequestPanelsManager)},

        // The application menu ends with Quit.
        MenuCommand::divider({applicationMenu}),
        {{applicationMenu},
         QStringLiteral("Quit Modbus Quillon"),
         QKeySequence(Qt::CTRL | Qt::Key_Q),
         {},
         quitApplication},

        {{fileMenu},
         QStringLiteral("Write Request..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W),
         {},
         open(AppWindows::writeRequestsWindow)},
        {{fileMenu},
         QStringLiteral("Read Request..."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         {},
         open(AppWindows::readRequestsWindow)},

        {{helpMenu}, QStringLiteral("Welcome"), {}, {}, open(AppWindows::welcome)},
        MenuCommand::divider({helpMenu}),
        {{helpMenu}, QStringLiteral("User Guide"), {}, network, openPage(AppLinks::userGuidePath)},
        {{helpMenu}, QStringLiteral("News"), {}, network, openPage(AppLinks::newsPath)},
        {{helpMenu}, QStringLiteral("Support"), {}, network, openPage(AppLinks::supportPath)},
    };
}

// Closes the windows first, so each runs its own close handling before the event loop is told to
// end.
void AppMenuCommands::quit() {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

#include "app/AppMenuCommands.h"

#include "app/AppWindows.h"
#include "app/WindowRegistry.h"

#include <QApplication>

std::vector<MenuCommand> AppMenuCommands::table(WindowRegistry& registry) {
    const auto open = [&registry](const QString& identifier) {
        return [&registry, identifier] {
            registry.openWindow(identifier);
        };
    };

    const QStringList settingsMenu{applicationMenu, QStringLiteral("Settings...")};

    return {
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
        {{applicationMenu},
         QStringLiteral("Quit Modbus Quillon"),
         QKeySequence(Qt::CTRL | Qt::Key_Q),
         {},
         [] {
             quit();
         }},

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
    };
}

void AppMenuCommands::quit() {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

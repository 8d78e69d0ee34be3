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
        {settingsMenu, QStringLiteral("Application"), {}, {}, open(AppWindows::appSettings)},
        MenuCommand::divider(settingsMenu),

        // The application menu ends with Quit.
        {{applicationMenu},
         QStringLiteral("Quit Modbus Quillon"),
         QKeySequence(Qt::CTRL | Qt::Key_Q),
         {},
         [] {
             quit();
         }},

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

#include "app/AppWindows.h"

#include "app/WindowRegistry.h"
#include "editors/AppSettings.h"
#include "logging/FileLogger.h"
#include "windows/WriteRequestWindow.h"
#include "windows/WriteRequestsWindow.h"

#include <QLabel>

void AppWindows::registerAll(const AppWindowServices& services) {
    WindowRegistry& registry = services.registry;

    registry.registerWindow(appSettings, [&context = services.context] {
        return new AppSettings(context, FileLogger::shared());
    });

    registry.registerWindow(readRequestsWindow, [] {
        // Stands in until the chooser exists.
        auto* window = new QMainWindow;
        window->setWindowTitle(QStringLiteral("Read Requests"));
        window->setCentralWidget(new QLabel(QStringLiteral("Read Requests")));
        window->resize(400, 300);
        return window;
    });

    registry.registerWindow(
        writeRequestsWindow, [&context = services.context, &registry = services.registry] {
            return new WriteRequestsWindow(context, [&registry](const QUuid& id) {
                registry.openGroupWindow(writeRequestPanel, id.toString(QUuid::WithoutBraces));
            });
        });
    registry.registerGroup(writeRequestPanel,
                           [&context = services.context, &engine = services.executionManager](
                               const QString& value) -> QMainWindow* {
                               const QUuid panelID(value);
                               if (panelID.isNull()) {
                                   return nullptr;
                               }
                               return new WriteRequestWindow(context, engine, panelID);
                           });
}

void AppWindows::openAtLaunch(WindowRegistry& registry) {
    registry.openWindow(readRequestsWindow);
}

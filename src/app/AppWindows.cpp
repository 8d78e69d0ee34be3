#include "app/AppWindows.h"

#include "app/WindowRegistry.h"
#include "editors/AppSettings.h"
#include "editors/Devices.h"
#include "editors/Functions.h"
#include "editors/Macros.h"
#include "editors/Requests.h"
#include "editors/WriteRequestPanels.h"
#include "logging/FileLogger.h"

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

    registry.registerWindow(devices,
                            [&context = services.context] { return new Devices(context); });
    registry.registerWindow(functions,
                            [&context = services.context] { return new Functions(context); });
    registry.registerWindow(requests,
                            [&context = services.context] { return new Requests(context); });
    registry.registerWindow(macros, [&context = services.context] { return new Macros(context); });
    registry.registerWindow(writeRequestPanelsManager, [&context = services.context] {
        return new WriteRequestPanels(context);
    });
}

void AppWindows::openAtLaunch(WindowRegistry& registry) {
    registry.openWindow(readRequestsWindow);
}

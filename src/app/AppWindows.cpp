#include "app/AppWindows.h"

#include "app/WindowRegistry.h"
#include "editors/AppSettings.h"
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
}

void AppWindows::openAtLaunch(WindowRegistry& registry) {
    registry.openWindow(readRequestsWindow);
}

#include "app/AppWindows.h"

#include "app/AboutView.h"
#include "app/Welcome.h"
#include "app/WindowRegistry.h"
#include "editors/AppSettings.h"
#include "logging/FileLogger.h"

#include <QLabel>

void AppWindows::registerAll(const AppWindowServices& services) {
    WindowRegistry& registry = services.registry;

    registry.registerWindow(about, [] {
        static const CompiledAppVersion version;
        return new AboutView(version);
    });
    registry.registerWindow(welcome, [] { return new Welcome; });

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

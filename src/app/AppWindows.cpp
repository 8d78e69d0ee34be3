#include "app/AppWindows.h"

#include "app/WindowRegistry.h"
#include "editors/AppSettings.h"
#include "logging/FileLogger.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestsWindow.h"

void AppWindows::registerAll(const AppWindowServices& services) {
    WindowRegistry& registry = services.registry;
    DBModelContext& context = services.context;
    ExecutionManager& engine = services.executionManager;

    registry.registerWindow(appSettings,
                            [&context] { return new AppSettings(context, FileLogger::shared()); });

    registry.registerWindow(readRequestsWindow, [&context, &registry] {
        return new ReadRequestsWindow(context, [&registry](const ReadRequestWindowID& id) {
            registry.openGroupWindow(readRequestResults, id.toJson());
        });
    });
    registry.registerGroup(readRequestResults,
                           [&context, &engine](const QString& value) -> QMainWindow* {
                               const auto id = ReadRequestWindowID::fromJson(value);
                               if (!id) {
                                   return nullptr;
                               }
                               return new ReadRequestResultsWindow(context, engine, id->requestID);
                           });
}

void AppWindows::openAtLaunch(WindowRegistry& registry) {
    registry.openWindow(readRequestsWindow);
}

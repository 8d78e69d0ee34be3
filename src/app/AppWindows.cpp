/*
 * Registers a factory for each window identifier and for the two window groups. Single windows are
 * built from the shared context alone, or with the engine for the group windows. The two choosers
 * receive callbacks that open a group window keyed by a string, and each group factory parses that
 * string back. A key that fails to parse yields nullptr, so no window is made.
 */
#include "app/AppWindows.h"

#include "app/AboutView.h"
#include "app/Welcome.h"
#include "app/WindowRegistry.h"
#include "editors/Devices.h"
#include "editors/Functions.h"
#include "editors/Macros.h"
#include "editors/Requests.h"
#include "editors/WriteRequestPanels.h"
#include "logging/FileLogger.h"
#include "settings/AppSettings.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestsWindow.h"
#include "windows/WriteRequestWindow.h"
#include "windows/WriteRequestsWindow.h"

void AppWindows::registerAll(const AppWindowServices& services) {
    WindowRegistry& registry = services.registry;
    DBModelContext& context = services.context;
    ExecutionManager& engine = services.executionManager;

    // The static version object is made at the first About box and lives until the end of the run.
    registry.registerWindow(about, [] {
        static const CompiledAppVersion version;
        return new AboutView(version);
    });
    registry.registerWindow(welcome, [] { return new Welcome; });

    registry.registerWindow(appSettings,
                            [&context] { return new AppSettings(context, FileLogger::shared()); });

    // The chooser opens result windows through a callback, never through the registry itself. The
    // key is the JSON of the chosen ID.
    registry.registerWindow(readRequestsWindow, [&context, &registry] {
        return new ReadRequestsWindow(context, [&registry](const ReadRequestWindowID& id) {
            registry.openGroupWindow(readRequestResults, id.toJson());
        });
    });
    registry.registerGroup(readRequestResults,
                           [&context, &engine](const QString& value) -> QMainWindow* {
                               // A key that fails to parse as an ID yields no window.
                               const auto id = ReadRequestWindowID::fromJson(value);
                               if (!id) {
                                   return nullptr;
                               }
                               return new ReadRequestResultsWindow(context, engine, id->requestID);
                           });

    registry.registerWindow(devices, [&context] { return new Devices(context); });
    registry.registerWindow(functions, [&context] { return new Functions(context); });
    registry.registerWindow(requests, [&context] { return new Requests(context); });
    registry.registerWindow(macros, [&context] { return new Macros(context); });
    registry.registerWindow(writeRequestPanelsManager,
                            [&context] { return new WriteRequestPanels(context); });
    registry.registerWindow(writeRequestsWindow, [&context, &registry] {
        return new WriteRequestsWindow(context, [&registry](const QUuid& id) {
            // Writes the key without braces, the form the group factory below parses back.
            registry.openGroupWindow(writeRequestPanel, id.toString(QUuid::WithoutBraces));
        });
    });
    registry.registerGroup(writeRequestPanel,
                           [&context, &engine](const QString& value) -> QMainWindow* {
                               const QUuid panelID(value);
                               // A key that does not parse gives a null QUuid, so no panel window
                               // is made.
                               if (panelID.isNull()) {
                                   return nullptr;
                               }
                               return new WriteRequestWindow(context, engine, panelID);
                           });
}

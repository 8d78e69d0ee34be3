// Every window of the application, registered with the window registry in
// one place (AppWindows.cpp): a window is added by one constant and one
// registration there. Windows get from here what they need: the windows'
// shared model context, the execution engine, and callbacks that open other
// windows through the registry (windows never see the registry itself).
#pragma once

#include <QString>

class DBModelContext;
class ExecutionManager;
class WindowRegistry;

struct AppWindowServices {
    DBModelContext& context; // the container's main context, shared by every window
    ExecutionManager& executionManager;
    WindowRegistry& registry;
};

class AppWindows {
public:
    // Single windows.
    static inline const QString about = QStringLiteral("About");
    static inline const QString welcome = QStringLiteral("Welcome");
    static inline const QString appSettings = QStringLiteral("AppSettings");
    static inline const QString readRequestsWindow = QStringLiteral("ReadRequestsWindow");
    static inline const QString devices = QStringLiteral("Devices");
    static inline const QString functions = QStringLiteral("Functions");
    static inline const QString requests = QStringLiteral("Requests");
    static inline const QString macros = QStringLiteral("Macros");
    static inline const QString writeRequestPanelsManager =
        QStringLiteral("WriteRequestPanelsManager");
    static inline const QString writeRequestsWindow = QStringLiteral("WriteRequestsWindow");
    // Window groups.
    static inline const QString readRequestResults = QStringLiteral("Read Request Results");
    // Keyed by the panel's panelID (QUuid::WithoutBraces).
    static inline const QString writeRequestPanel = QStringLiteral("Write Request Panel");

    static void registerAll(const AppWindowServices& services);
};

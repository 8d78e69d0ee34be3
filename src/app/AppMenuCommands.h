// The application's menu commands: one table, in menu order, from which every
// window's menu bar is built (MenuBarBuilder). A command is added by one row
// in AppMenuCommands.cpp.
#pragma once

#include "app/MenuCommand.h"

#include <functional>
#include <vector>

class WindowRegistry;

class AppMenuCommands {
public:
    static inline const QString applicationMenu = QStringLiteral("Modbus Quillon");
    static inline const QString fileMenu = QStringLiteral("File");
    static inline const QString helpMenu = QStringLiteral("Help");

    // Quit runs `quitApplication`, which ends the run (the shell's quit).
    static std::vector<MenuCommand> table(WindowRegistry& registry,
                                          const std::function<void()>& quitApplication);

    // Closes every window (each runs its own close handling) and ends the run.
    static void quit();
};

// The application's windows and menus for one run: the window registry with
// every window registered, and a menu bar built from the command table for
// each window it opens. Made by main after start-up; destroyed before the
// engine and the store, so windows go first.
#pragma once

#include "app/MenuCommand.h"
#include "app/WindowRegistry.h"

#include <vector>

class DBModelContext;
class ExecutionManager;

class AppShell {
public:
    AppShell(DBModelContext& context, ExecutionManager& executionManager);

    WindowRegistry& registry() { return m_registry; }
    const std::vector<MenuCommand>& commands() const { return m_commands; }

    // Opens the windows that open at launch.
    void launch();
    // A later launch asked this one to come forward: the last active window,
    // or the launch windows when none is open.
    void activate();

private:
    WindowRegistry m_registry;
    std::vector<MenuCommand> m_commands;
};

#include "app/AppShell.h"

#include "app/AppMenuCommands.h"
#include "app/AppWindows.h"
#include "app/MenuBarBuilder.h"

AppShell::AppShell(DBModelContext& context, ExecutionManager& executionManager)
    : m_commands(AppMenuCommands::table(m_registry)) {
    AppWindows::registerAll({context, executionManager, m_registry});
    QObject::connect(&m_registry, &WindowRegistry::windowCreated, &m_registry,
                     [this](QMainWindow* window) { MenuBarBuilder::install(window, m_commands); });
}

void AppShell::launch() {
    AppWindows::openAtLaunch(m_registry);
}

void AppShell::activate() {
    if (!m_registry.bringLastActiveForward()) {
        launch();
    }
}

// The settings window as the application provides it: the menu item that
// opens it, and the start-up link that makes the windows' settings row drive
// the shared file logger.
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/ModbusQuillonApp.h"
#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "settings/AppSettings.h"

#include "MenuTestSupport.h"
#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Goes through the application menu's title, so any window that carries the shared menu bar can be
// passed, the settings window itself included.
QMenu* settingsMenu(QMainWindow* window) {
    return submenu(topMenu(window, AppMenuCommands::applicationMenu),
                   QStringLiteral("Settings..."));
}

} // namespace

TEST(SettingsWindowTest, ApplicationOpensTheOneSettingsWindowFromTheTopOfTheSettingsMenu) {
    EngineHarness harness;
    // The store gets its settings row before the shell is built and launched.
    harness.store.settings();
    AppShell shell(harness.context(), harness.engine());
    shell.launch();
    // The launch opens the read requests window, and the test reaches the menu bar through it.
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);

    QMenu* settings = settingsMenu(chooser);
    ASSERT_NE(settings, nullptr);
    const QList<QAction*> items = settings->actions();
    // At least two items are needed so that both the first item and the divider after it can be
    // checked.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(shownText(items.at(0)), QStringLiteral("Application"));
    EXPECT_TRUE(items.at(0)->shortcut().isEmpty());
    EXPECT_TRUE(items.at(1)->isSeparator());

    // Triggering the item registers the window under the appSettings identifier, which the next
    // line looks up.
    items.at(0)->trigger();
    auto* window = qobject_cast<AppSettings*>(shell.registry().window(AppWindows::appSettings));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AppWindows::appSettings, QStringLiteral("AppSettings"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(window->isVisible());
    // A freshly opened settings window starts on the General option.
    EXPECT_EQ(window->selectedOption(), std::optional<QString>(QStringLiteral("General")));

    // Support is chosen first so that a second trigger shows reuse: a newly built window would
    // start on General again.
    window->setSelectedOption(QStringLiteral("Support"));
    settingsMenu(window)->actions().at(0)->trigger();
    EXPECT_EQ(shell.registry().window(AppWindows::appSettings), window) << "a second window";
    EXPECT_EQ(window->selectedOption(), std::optional<QString>(QStringLiteral("Support")));
}

TEST(SettingsWindowTest, StartUpLinksTheWindowsSettingsRowToTheSharedLogger) {
    AppPaths::setApplicationName();
    ModbusQuillonApp app;
    app.init();
    // The row is fetched through the container's main context, the one the windows read.
    const auto rows = app.DBContainer().mainContext().fetch<DBSchemaV1::DBModelApp>();
    ASSERT_TRUE(rows && rows.value().size() == 1);
    DBSchemaV1::DBModelApp* row = rows.value().first();
    // This compares addresses, so it proves two separate objects, not two different values.
    ASSERT_NE(row, &app.settingsRow()) << "the windows' row is not the start-up's own copy";

    // The logger is the process-wide shared instance, so it is the object the start-up link
    // updates.
    FileLogger& logger = FileLogger::shared();
    EXPECT_FALSE(logger.logEnabled()) << "a fresh store starts with logging off";
    // Each setter on the windows' row shows in the logger at once, with no save step in between;
    // the text "ERROR" arrives as enumLogLevel::error.
    row->setLogging(true);
    EXPECT_TRUE(logger.logEnabled());
    row->setLogLevel(QStringLiteral("ERROR"));
    EXPECT_EQ(logger.logLevel(), enumLogLevel::error);
    row->setLogMaxFileSize(7);
    EXPECT_EQ(logger.logMaxFileSize(), 7u);
    row->setLogRotationCount(9);
    EXPECT_EQ(logger.logRotationCount(), 9u);

    // The start-up's copy is the engine's business only.
    app.settingsRow().setLogging(false);
    // Turning logging off on the start-up copy leaves the logger on, since only the windows' row
    // is linked.
    EXPECT_TRUE(logger.logEnabled());
}

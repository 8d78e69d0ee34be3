/*
 * Tests the application menu and its Settings submenu, which list the manager windows in a fixed
 * order with dividers. Each item must open its manager with the expected window title, accessible
 * name and menu bar, and triggering it again must reuse that window. A second test opens every
 * manager through the registry and checks that each button, line edit, plain text edit and item
 * view in its central widget has an accessible name. The first test launches the shell so that the
 * read-requests window and its menu bar exist before the menus are looked up.
 */
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"

#include "MenuTestSupport.h"
#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {

// The texts of a menu's items, "-" for a divider.
QStringList texts(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) {
        // Dividers become "-" so the expected lists can show where they sit, and other items go
        // through shownText so mnemonic markers do not spoil the comparison.
        out << (action->isSeparator() ? QStringLiteral("-") : shownText(action));
    }
    return out;
}

struct ManagerMenuTest : ::testing::Test {
    EngineHarness harness;
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(ManagerMenuTest, TheApplicationMenuOpensEveryManagerOnce) {
    shell.launch();
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);
    QMenu* application = topMenu(chooser, AppMenuCommands::applicationMenu);
    ASSERT_NE(application, nullptr);
    QMenu* settings = submenu(application, QStringLiteral("Settings..."));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(texts(settings), QStringList({"Application", "-", "Devices", "Requests", "-",
                                            "Macros", "Write request panels"}))
        << texts(settings).join(QLatin1Char('|')).toStdString();
    const QStringList top = texts(application);
    EXPECT_LT(top.indexOf("Modbus TCP Function reference"), top.indexOf("Settings..."));
    EXPECT_EQ(top.last(), QStringLiteral("Quit Modbus Quillon"));

    struct Row {
        QMenu* menu;
        const char* item;
        QString identifier;
        const char* title;
        const char* sceneTitle;
    };
    const Row rows[] = {
        {application, "Modbus TCP Function reference", AppWindows::functions, "Function",
         "Modbus Function manager"},
        {settings, "Devices", AppWindows::devices, "Device", "Modbus device manager"},
        {settings, "Requests", AppWindows::requests, "Request", "Modbus Request manager"},
        {settings, "Macros", AppWindows::macros, "Macro", "Macro manager"},
        {settings, "Write request panels", AppWindows::writeRequestPanelsManager,
         "Write Request Panel", "Panel manager"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        QAction* action = menuItem(row.menu, QString::fromUtf8(row.item));
        ASSERT_NE(action, nullptr);
        // Manager items carry no keyboard shortcut of their own.
        EXPECT_TRUE(action->shortcut().isEmpty());
        action->trigger();
        QMainWindow* window = shell.registry().window(row.identifier);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(accessibleNameOf(window), QString::fromUtf8(row.sceneTitle));
        ASSERT_NE(window->menuBar(), nullptr) << "every window has the menu bar";

        // The registry's window count is taken before the second trigger; an unchanged count and
        // the same window pointer show that the action brings back the open manager rather than
        // building another.
        const auto before = shell.registry().windows().size();
        action->trigger();
        EXPECT_EQ(shell.registry().windows().size(), before) << "a second one opened";
        EXPECT_EQ(shell.registry().window(row.identifier), window);
    }
}

TEST_F(ManagerMenuTest, EveryControlOfTheManagersHasAnAccessibleName) {
    // A stored and saved function gives the function manager's list a row at index 0 to select.
    harness.store.function(3);
    ASSERT_TRUE(harness.context().save());
    for (const QString& id : {AppWindows::devices, AppWindows::requests, AppWindows::macros,
                              AppWindows::writeRequestPanelsManager, AppWindows::functions}) {
        SCOPED_TRACE(id.toStdString());
        QMainWindow* window = shell.registry().openWindow(id);
        ASSERT_NE(window, nullptr);
        if (id == AppWindows::functions) {
            auto* view = window->findChild<QAbstractItemView*>();
            ASSERT_NE(view, nullptr);
            // Selecting the first function brings up its editor later, so the test waits for a
            // QLineEdit before collecting controls that would otherwise be missing.
            view->setCurrentIndex(view->model()->index(0, 0));
            ASSERT_TRUE(waitUntil([&] { return window->findChild<QLineEdit*>() != nullptr; }));
        }
        QList<QWidget*> controls;
        // findChildren searches recursively, so controls nested inside layouts and inner widgets
        // are collected too.
        for (QWidget* w : window->centralWidget()->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) {
                controls << w;
            }
        }
        // An empty list would make the name check below pass without checking anything.
        EXPECT_FALSE(controls.isEmpty());
        for (QWidget* control : controls) {
            EXPECT_FALSE(accessibleNameOf(control).isEmpty()) << control->metaObject()->className();
        }
    }
}

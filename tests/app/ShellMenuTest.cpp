// The menu bar as a user meets it in any window: its menus, items, dividers,
// shortcuts and symbols in order; every window item opening one window; the
// three web pages; the update check; the shortcuts in the windows without a
// menu bar.
#include "app/AboutView.h"
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/DatabaseResetNotice.h"
#include "app/ModbusQuillonApp.h"
#include "app/UpdateCheckWindow.h"
#include "app/UpdateChecker.h"
#include "app/UpdaterController.h"
#include "app/WebPageMessage.h"
#include "app/WebPageOpener.h"
#include "engine/EventLoopTask.h"
#include "logging/AppPaths.h"
#include "widgets/Symbols.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "MenuTestSupport.h"
#include "app/UrlCapture.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/LocalHttpServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QSettings>

namespace {

// One menu item as the user sees it: "-" for a divider, else its text, with
// " [shortcut]" and " {symbol}" when it has them.
QStringList items(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        QString line = shownText(action);
        if (!action->shortcut().isEmpty()) {
            // QKeySequence::toString gives the portable text, for example "Ctrl+Shift+W" for the
            // write request item.
            line += QStringLiteral(" [") + action->shortcut().toString() + u']';
        }
        // The symbol tag is the name the item was given through Symbols, for example "network" on
        // the web page items.
        if (!Symbols::tagOf(action).isEmpty()) {
            line += QStringLiteral(" {") + Symbols::tagOf(action) + u'}';
        }
        out << line;
    }
    return out;
}

// Returns the top-level menu titles in menu bar order, as the user reads them.
QStringList menuTitles(QMainWindow* window) {
    QStringList titles;
    for (QAction* action : window->menuBar()->actions()) {
        titles << shownText(action);
    }
    return titles;
}

void activate(QWidget* window) {
    // Activation goes through the window system and is not immediate, so the helper waits for it;
    // an ASSERT failure here returns from this helper only.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
}

struct ShellMenuTest : ::testing::Test {
    ShellMenuTest() {
        AppPaths::setApplicationName();
        harness.store.settings();
        // Each fixture gets one read request, for function 3, on a device at the port
        // unusedLoopbackPort() returns.
        request = harness.store.request(harness.store.device(unusedLoopbackPort()),
                                        harness.store.function(3));
    }

    // The results windows' reads end before the engine goes.
    ~ShellMenuTest() override {
        for (QMainWindow* window : shell.registry().windows()) {
            window->close();
        }
        // The wait's result is ignored, so a slow read does not fail the test here.
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    // The window is keyed by the request's ID as JSON, so repeated calls for the same request
    // return the same window.
    QMainWindow* results() {
        return shell.registry().openGroupWindow(AppWindows::readRequestResults,
                                                ReadRequestWindowID{request->requestID()}.toJson());
    }

    // Member order matters: the harness is built before the shell, which takes its context and
    // engine, and is destroyed after it.
    EngineHarness harness;
    DBSchemaV1::DBModelRequest* request = nullptr;
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(ShellMenuTest, TheSameMenuBarInAResultsAndInAManagerWindow) {
    // The expected lists use the form items() produces; Check for Updates ends in a real ellipsis,
    // Settings in three dots.
    const QStringList application{"About Modbus Quillon",
                                  "Check for Updates\u2026",
                                  "-",
                                  "Modbus TCP Function reference",
                                  "Settings...",
                                  "-",
                                  "Quit Modbus Quillon [Ctrl+Q]"};
    const QStringList settings{"Application",         "-", "Devices", "Requests", "-", "Macros",
                               "Write request panels"};
    const QStringList file{"Write Request... [Ctrl+Shift+W]", "Read Request... [Ctrl+Shift+R]"};
    const QStringList help{"Welcome", "-", "User Guide {network}", "News {network}",
                           "Support {network}"};

    // One results window and one manager window must show the same menu bar.
    for (QMainWindow* window : {results(), shell.registry().openWindow(AppWindows::devices)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        ASSERT_NE(window->menuBar(), nullptr);
        EXPECT_EQ(menuTitles(window), (QStringList{"Modbus Quillon", "File", "Help"}))
            << "no Window or Edit menu";
        QMenu* app = topMenu(window, AppMenuCommands::applicationMenu);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(items(app), application);
        EXPECT_EQ(items(submenu(app, "Settings...")), settings);
        EXPECT_EQ(items(topMenu(window, "File")), file);
        EXPECT_EQ(items(topMenu(window, "Help")), help);

        // All items of the four menus are gathered, dividers included, for the checks that hold
        // for every item.
        const QList<QAction*> menuItems = app->actions() + submenu(app, "Settings...")->actions() +
                                          topMenu(window, "File")->actions() +
                                          topMenu(window, "Help")->actions();
        for (QAction* action : menuItems) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
            // QKeySequence::mnemonic is empty unless the text marks a letter with '&', so every
            // item except a divider needs one.
            EXPECT_TRUE(action->isSeparator() || !QKeySequence::mnemonic(action->text()).isEmpty())
                << "every item has a mnemonic: " << action->text().toStdString();
            if (!Symbols::tagOf(action).isEmpty()) {
                // Any item tagged with a symbol must have an icon and show it in the menu.
                EXPECT_FALSE(action->icon().isNull());
                EXPECT_TRUE(action->isIconVisibleInMenu());
            }
        }
    }
    // The application must not hide menu icons, or the icons checked above would never show.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));

    QMainWindow* devices = shell.registry().window(AppWindows::devices);
    saveScreenshot(devices, "menu-bar-window");
    QMenu* helpMenu = topMenu(devices, "Help");
    helpMenu->popup(devices->mapToGlobal(QPoint(0, 0)));
    // The popup is only captured once it shows.
    ASSERT_TRUE(waitUntil([&] { return helpMenu->isVisible(); }));
    saveScreenshot(helpMenu, "menu-help");
    helpMenu->close();
    QMenu* appMenu = topMenu(devices, AppMenuCommands::applicationMenu);
    appMenu->popup(devices->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(waitUntil([&] { return appMenu->isVisible(); }));
    saveScreenshot(appMenu, "menu-application");
    appMenu->close();
}

TEST_F(ShellMenuTest, EveryWindowItemOpensOneWindowWithItsTitle) {
    // With the welcome window off at start-up, the launch opens only the chooser; the stored key
    // is removed at the end.
    ModbusQuillonApp::setShowWelcomeOnStartup(false);
    shell.launch();
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);
    QMenu* app = topMenu(chooser, AppMenuCommands::applicationMenu);
    QMenu* settings = submenu(app, "Settings...");
    // Each row names the menu, the item's shown text, the registry identifier and the accessible
    // name the window must have.
    struct Row {
        QMenu* menu;
        const char* item;
        QString identifier;
        const char* title;
    };
    const Row rows[] = {
        {app, "About Modbus Quillon", AppWindows::about, "About"},
        {app, "Modbus TCP Function reference", AppWindows::functions, "Modbus Function manager"},
        {settings, "Application", AppWindows::appSettings, "Settings"},
        {settings, "Devices", AppWindows::devices, "Modbus device manager"},
        {settings, "Requests", AppWindows::requests, "Modbus Request manager"},
        {settings, "Macros", AppWindows::macros, "Macro manager"},
        {settings, "Write request panels", AppWindows::writeRequestPanelsManager, "Panel manager"},
        {topMenu(chooser, "File"), "Write Request...", AppWindows::writeRequestsWindow,
         "Write Request/Macro selection"},
        {topMenu(chooser, "File"), "Read Request...", AppWindows::readRequestsWindow,
         "Read Requests"},
        {topMenu(chooser, "Help"), "Welcome", AppWindows::welcome, "Welcome"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        QAction* action = menuItem(row.menu, QString::fromUtf8(row.item));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QMainWindow* window = shell.registry().window(row.identifier);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(accessibleNameOf(window), QString::fromUtf8(row.title));
        // A second trigger must neither add a window nor replace the registered one.
        const auto open = shell.registry().windows().size();
        action->trigger();
        EXPECT_EQ(shell.registry().windows().size(), open) << "a second one opened";
        EXPECT_EQ(shell.registry().window(row.identifier), window);
    }
    // Welcome opens from Help although it does not show at start-up.
    EXPECT_FALSE(ModbusQuillonApp::showWelcomeOnStartup());
    auto* welcomeBox = shell.registry().window(AppWindows::welcome)->findChild<QCheckBox*>();
    ASSERT_NE(welcomeBox, nullptr);
    EXPECT_FALSE(welcomeBox->isChecked());
    // Only the About box goes without a menu bar.
    for (QMainWindow* window : shell.registry().windows()) {
        // Compares two booleans: a window lacks a menu bar exactly when it is the About box.
        EXPECT_EQ(window->findChild<QMenuBar*>() == nullptr,
                  qobject_cast<AboutView*>(window) != nullptr)
            << window->windowTitle().toStdString();
    }
    // The key persists in QSettings, so it is removed to give later tests the default.
    QSettings().remove(QStringLiteral("showWelcomeOnStartup"));
}

TEST_F(ShellMenuTest, GroupWindowsOnePerValue) {
    // A second request on the same device and function gives the results group a second value.
    auto* other = harness.store.request(request->device(), request->function());
    PanelStore panels(harness.store);
    struct Case {
        QString group;
        QString first;
        QString second;
    };
    // Results windows take the request ID as JSON, write panel windows the panel's UUID without
    // braces.
    const Case cases[] = {
        {AppWindows::readRequestResults, ReadRequestWindowID{request->requestID()}.toJson(),
         ReadRequestWindowID{other->requestID()}.toJson()},
        {AppWindows::writeRequestPanel,
         panels.panel("Pumps")->panelID().toString(QUuid::WithoutBraces),
         panels.panel("Fans")->panelID().toString(QUuid::WithoutBraces)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        // Two values open two windows, the first value again returns its window, and a value that
        // cannot be parsed gives nullptr.
        const auto open = shell.registry().windows().size();
        QMainWindow* first = shell.registry().openGroupWindow(c.group, c.first);
        QMainWindow* second = shell.registry().openGroupWindow(c.group, c.second);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(shell.registry().openGroupWindow(c.group, c.first), first);
        EXPECT_EQ(shell.registry().windows().size(), open + 2);
        EXPECT_EQ(shell.registry().openGroupWindow(c.group, QStringLiteral("not a value")),
                  nullptr);
    }
    // groupWindow only looks up an open window; it does not open one.
    QMainWindow* results = shell.registry().groupWindow(cases[0].group, cases[0].first);
    EXPECT_EQ(accessibleNameOf(results), QStringLiteral("Read Request Results"));
    // 464 by 250 is the size a results window opens at.
    EXPECT_EQ(results->size(), QSize(464, 250)) << "a new results window";
}

TEST_F(ShellMenuTest, TheHelpItemsOpenTheirPagesInTheBrowser) {
    // The capture records each address instead of starting a browser, and reports success.
    UrlCapture urls;
    QMenu* help = topMenu(results(), "Help");
    for (const char* text : {"User Guide", "News", "Support"}) {
        menuItem(help, QString::fromLatin1(text))->trigger();
    }
    EXPECT_EQ(urls.opened,
              (QList<QUrl>{QUrl("https://modbusquillon.org/zelkra/apps/modbusquillon/userguide"),
                           QUrl("https://modbusquillon.org/tag/modbus-quillon/"),
                           QUrl("https://modbusquillon.org/support/modbus-quillon/")}));
    // Only the results window is in the registry, and no fallback message exists.
    EXPECT_EQ(shell.registry().windows().size(), 1) << "no window opens for a web page";
    EXPECT_EQ(WebPageOpener::message(), nullptr);
}

// No browser could be opened: the user gets the address to copy, one message
// for any number of pages, showing the latest.
TEST_F(ShellMenuTest, WithoutABrowserTheHelpItemsShowTheAddressToCopy) {
    // Passing false makes every open report failure, so the opener falls back to its message.
    UrlCapture urls(false);
    QMenu* help = topMenu(results(), "Help");
    menuItem(help, QStringLiteral("News"))->trigger();
    menuItem(help, QStringLiteral("Support"))->trigger();

    WebPageMessage* message = WebPageOpener::message();
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(waitUntil([&] { return message->isActiveWindow(); }));
    // Two failed pages give one top-level message, not two, and it shows the latest address.
    EXPECT_EQ(QApplication::topLevelWidgets().count(message), 1);
    const QString support = QStringLiteral("https://modbusquillon.org/support/modbus-quillon/");
    QLineEdit* address = message->addressField();
    EXPECT_EQ(address->text(), support);
    EXPECT_TRUE(address->isReadOnly());
    EXPECT_EQ(accessibleNameOf(address), QStringLiteral("Address:"));
    saveScreenshot(message, QStringLiteral("web-page-message"));

    // As a keyboard user: the address has the focus, selected whole, so
    // Ctrl+C copies it; Return closes the message.
    EXPECT_TRUE(address->hasFocus());
    EXPECT_EQ(address->selectedText(), support);
    // Clearing first means the copied address can only come from the key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(address, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), support);
    // The QPointer turns null once the message is deleted, which shows Return closed it.
    QPointer<WebPageMessage> open = message;
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
}

TEST_F(ShellMenuTest, CheckForUpdatesAsksTheOneControllerEachTime) {
    LocalHttpServer feed;
    // The local server answers every feed request with version 1.0.0, and the stored feed key
    // sends the controller there.
    feed.setResponse({.body = R"({"version":"1.0.0"})"});
    QSettings().setValue(UpdaterController::feedKey, feed.url().toString());
    UpdaterController& controller = UpdaterController::shared();
    // The controller is shared for the whole process, so its count is read before the checks and
    // compared as a difference.
    const int before = controller.checksStarted();
    QAction* check = menuItem(topMenu(results(), AppMenuCommands::applicationMenu),
                              QStringLiteral("Check for Updates\u2026"));
    ASSERT_NE(check, nullptr);

    for (int i = 1; i <= 2; ++i) {
        check->trigger();
        EXPECT_EQ(&UpdaterController::shared(), &controller);
        // Each round waits for its own request at the feed and for the checker to finish before
        // reading the window.
        ASSERT_TRUE(waitUntil([&] { return feed.requests() == i; }));
        ASSERT_TRUE(waitUntil([&] { return !controller.checker().isChecking(); }));
        ASSERT_NE(controller.window(), nullptr);
        EXPECT_EQ(controller.window()->headline(), QStringLiteral("Modbus Quillon is up to date."));
    }
    EXPECT_EQ(controller.checksStarted(), before + 2);
    // The check window has actions, so the shortcuts work there too.
    EXPECT_FALSE(controller.window()->actions().isEmpty()) << "the check window has the shortcuts";
    controller.window()->close();
    QSettings().remove(UpdaterController::feedKey);
}

TEST_F(ShellMenuTest, ReadRequestShortcutFromAResultsWindowTheAboutBoxAndTheNotice) {
    // A launch that reports a recreated database also shows the reset notice, which shell.notice()
    // returns.
    shell.launch({.databaseWasRecreated = true});
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);
    QMainWindow* about = shell.registry().openWindow(AppWindows::about);
    // Each of these windows has to handle Ctrl+Shift+R itself: the About box and the notice have
    // no menu bar.
    for (QWidget* window : std::initializer_list<QWidget*>{results(), about, shell.notice()}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        chooser->close();
        // The registry drops the chooser only after it has closed, so the test waits before
        // pressing the shortcut.
        ASSERT_TRUE(waitUntil(
            [&] { return shell.registry().window(AppWindows::readRequestsWindow) == nullptr; }));
        activate(window);
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        chooser = shell.registry().window(AppWindows::readRequestsWindow);
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->isVisible());
    }
}

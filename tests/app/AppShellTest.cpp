/*
 * Drives AppShell on a harness engine and store through its window registry: launch and
 * activation, the per-window menu bar, the Read Request shortcut, and opening a request's results
 * window. Windows are closed with close(), and the tests wait for the window object to be gone
 * before checking what remains.
 */
#include "app/AppShell.h"
#include "app/AppMenuCommands.h"
#include "app/AppWindows.h"
#include "engine/EventLoopTask.h"
#include "model/DBSchemaV1.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestsWindow.h"

#include "MenuTestSupport.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {

// Each test gets a fresh harness and a shell built on its context and engine; the shell is
// declared after the harness, so it is destroyed first.
struct ShellFixture : ::testing::Test {
    EngineHarness harness;
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(ShellFixture, LaunchOpensTheReadRequestsChooser) {
    shell.launch();
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Read Requests"));
}

TEST_F(ShellFixture, EveryWindowGetsTheMenuBarWithActionsOfItsOwn) {
    // A bare QMainWindow registered under another name shows that the menu bar is added to any
    // registered window, not only to the chooser.
    shell.registry().registerWindow("Other", [] { return new QMainWindow; });
    shell.launch();
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    QMainWindow* other = shell.registry().openWindow("Other");

    for (QMainWindow* window : {chooser, other}) {
        QStringList titles;
        for (QAction* action : window->menuBar()->actions()) {
            titles.append(shownText(action));
        }
        EXPECT_EQ(titles, (QStringList{"Modbus Quillon", "File", "Help"}));
        QMenu* application = topMenu(window, AppMenuCommands::applicationMenu);
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(shownText(application->actions().last()), QStringLiteral("Quit Modbus Quillon"));
        EXPECT_EQ(application->actions().last()->shortcut(),
                  QKeySequence(QStringLiteral("Ctrl+Q")));
        QAction* read = menuItem(topMenu(window, AppMenuCommands::fileMenu), "Read Request...");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    }
    QAction* first = menuItem(topMenu(chooser, "File"), "Read Request...");
    QAction* second = menuItem(topMenu(other, "File"), "Read Request...");
    EXPECT_NE(first, second) << "actions shared between windows vanish from screen readers";

    // Closing one window leaves the other's menu whole.
    QPointer<QMainWindow> closing = chooser;
    chooser->close();
    // The closed window is deleted later, so the test waits on the guarded pointer before using
    // the other window.
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    QAction* remaining = menuItem(topMenu(other, "File"), "Read Request...");
    ASSERT_NE(remaining, nullptr);
    // The surviving action still works: with the chooser gone, triggering it opens a new chooser.
    remaining->trigger();
    EXPECT_NE(shell.registry().window(AppWindows::readRequestsWindow), nullptr);
}

TEST_F(ShellFixture, TheReadRequestShortcutWorksFromAnyWindowAndOpensOneChooser) {
    shell.registry().registerWindow("Other", [] { return new QMainWindow; });
    QMainWindow* other = shell.registry().openWindow("Other");
    // Window shortcuts reach only the active window, so the test activates it and waits for the
    // platform to confirm.
    QApplication::setActiveWindow(other);
    ASSERT_TRUE(waitUntil([&] { return other->isActiveWindow(); }));

    QTest::keyClick(other, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr);

    // Opening the chooser may have moved activation, so the other window is made active again
    // before the second key press.
    QApplication::setActiveWindow(other);
    ASSERT_TRUE(waitUntil([&] { return other->isActiveWindow(); }));
    QTest::keyClick(other, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shell.registry().windows().size(), 2) << "asking again brings the chooser forward";
    EXPECT_EQ(shell.registry().window(AppWindows::readRequestsWindow), chooser);
}

TEST_F(ShellFixture, ActivationBringsTheLastWindowForwardOrOpensTheChooser) {
    shell.activate();
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(chooser, nullptr) << "with no window open, activation opens the launch window";

    // A minimized chooser checks that activate restores the existing window instead of opening
    // another one.
    chooser->showMinimized();
    shell.activate();
    EXPECT_FALSE(chooser->isMinimized());
    EXPECT_EQ(shell.registry().windows().size(), 1);
}

TEST_F(ShellFixture, OpeningTheSameRequestTwiceGivesOneResultsWindowAndTheChooserStays) {
    auto* request = harness.store.request(harness.store.device(unusedLoopbackPort()),
                                          harness.store.function(3));
    shell.launch();
    auto* chooser =
        qobject_cast<ReadRequestsWindow*>(shell.registry().window(AppWindows::readRequestsWindow));
    ASSERT_NE(chooser, nullptr);
    chooser->selectRequest(request->requestID());
    auto* open = findByAccessibleName<QPushButton>(chooser, "Open");
    ASSERT_NE(open, nullptr);
    // Two clicks on Open must still leave a single results window for the request.
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(open, Qt::LeftButton);

    // Results windows are grouped by the JSON of the request's window identifier; the same key
    // finds the window the clicks opened.
    const QString key = ReadRequestWindowID{request->requestID()}.toJson();
    auto* results = qobject_cast<ReadRequestResultsWindow*>(
        shell.registry().groupWindow(AppWindows::readRequestResults, key));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Read Request Results"));
    EXPECT_EQ(results->requestID(), request->requestID());
    // Two windows in all: the chooser, which stays open, and one results window.
    EXPECT_EQ(shell.registry().windows().size(), 2);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_NE(results->menuBar(), nullptr) << "results windows get the menu bar too";
    // A key that is not a valid window identifier opens nothing.
    EXPECT_EQ(shell.registry().openGroupWindow(AppWindows::readRequestResults, "not a value"),
              nullptr);

    QPointer<QMainWindow> closing = results;
    results->close();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    // After the results window is gone, the test waits until the engine has no registrations and
    // no event-loop task is running, so closing the window must end the work it started.
    ASSERT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
    EXPECT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }));
}

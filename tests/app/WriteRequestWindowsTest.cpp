// The write side of the shell: File > "Write Request..." opens the one
// chooser from any window, and the chooser opens one panel window per panel.
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "windows/PanelItemButton.h"
#include "windows/PanelTestSupport.h"
#include "windows/WriteRequestsWindow.h"

#include "MenuTestSupport.h"
#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Members are built in declaration order, so the harness must stay first: the panel store and the
// shell are both made from its store, context and engine.
struct WriteShellTest : ::testing::Test {
    EngineHarness harness;
    PanelStore store{harness.store};
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(WriteShellTest, TheFileMenuOpensOneChooserFromAnyWindow) {
    shell.launch();
    QMainWindow* launched = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(launched, nullptr);
    QMenu* file = topMenu(launched, AppMenuCommands::fileMenu);
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* action : file->actions()) {
        items.append(shownText(action));
    }
    ASSERT_GE(items.indexOf("Write Request..."), 0);
    // Checks that "Read Request..." sits directly below "Write Request..." in the File menu, not
    // merely somewhere after it.
    EXPECT_EQ(items.indexOf("Write Request...") + 1, items.indexOf("Read Request..."));
    QAction* write = file->actions().at(items.indexOf("Write Request..."));
    EXPECT_EQ(write->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+W")));

    // A key shortcut reaches only the active window, so the test waits for activation before it
    // sends Ctrl+Shift+W.
    QApplication::setActiveWindow(launched);
    ASSERT_TRUE(waitUntil([&] { return launched->isActiveWindow(); }));
    QTest::keyClick(launched, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QMainWindow* chooser = shell.registry().window(AppWindows::writeRequestsWindow);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), "Write Request/Macro selection");

    // Triggering the same action while the chooser is open must hand back that chooser and add no
    // window. The registry then holds exactly two windows: the launched one and the chooser.
    write->trigger();
    EXPECT_EQ(shell.registry().window(AppWindows::writeRequestsWindow), chooser);
    EXPECT_EQ(shell.registry().windows().size(), 2);
}

TEST_F(WriteShellTest, OpeningAPanelTwiceShowsItsOneWindow) {
    auto* panel = store.panel("Pumps");
    store.item(panel, store.macro("Flush"), 0);
    auto* chooser = qobject_cast<WriteRequestsWindow*>(
        shell.registry().openWindow(AppWindows::writeRequestsWindow));
    ASSERT_NE(chooser, nullptr);
    // Row 0 is Pumps, the only panel in the store. It is opened twice to show that the second
    // click reuses the panel's window.
    chooser->list()->setCurrentIndex(chooser->list()->model()->index(0, 0));
    QTest::mouseClick(chooser->openButton(), Qt::LeftButton);
    QTest::mouseClick(chooser->openButton(), Qt::LeftButton);

    // Panel windows are keyed in the registry by the panel's UUID written without braces.
    const QString value = panel->panelID().toString(QUuid::WithoutBraces);
    QMainWindow* panelWindow = shell.registry().groupWindow(AppWindows::writeRequestPanel, value);
    ASSERT_NE(panelWindow, nullptr);
    // Two windows in all, the chooser and one panel window, so the second Open click added
    // nothing.
    EXPECT_EQ(shell.registry().windows().size(), 2);
    EXPECT_EQ(panelWindow->windowTitle(), "Write Requests");
    EXPECT_NE(findByAccessibleName<PanelItemButton>(panelWindow, "Flush"), nullptr);
    EXPECT_NE(topMenu(panelWindow, AppMenuCommands::fileMenu), nullptr)
        << "the panel window has the menu bar too";

    // A key that names no panel opens no window and returns null.
    EXPECT_EQ(shell.registry().openGroupWindow(AppWindows::writeRequestPanel, "not a panel"),
              nullptr);
}

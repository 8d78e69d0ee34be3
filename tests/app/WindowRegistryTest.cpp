/*
 * Tests a registry of main windows made by registered factories. A single window is keyed by name
 * alone; a group window by name plus value, passed to its factory. Asking for an open key brings
 * that window forward instead of calling the factory again. Closing deletes the window and frees
 * its key, so the next request makes a new one. The fixture's `made` counter and the windowCreated
 * spy show how often windows were really made. Other tests cover keys and factories that open
 * nothing, the last active window across activation and closing, and windows that go with the
 * registry.
 */
#include "app/WindowRegistry.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

namespace {

// A registry with a single window "Single" and a group "Group"; counts what
// the factories make.
struct RegistryFixture : ::testing::Test {
    RegistryFixture() {
        // Both factories bump `made` and return a window without a parent. The registry disposes
        // of them, as the last test shows.
        registry.registerWindow("Single", [this] {
            ++made;
            auto* window = new QMainWindow;
            window->setWindowTitle("Single");
            return window;
        });
        // The factory receives the group value and shows it in the title, e.g. "Group a".
        registry.registerGroup("Group", [this](const QString& value) {
            ++made;
            auto* window = new QMainWindow;
            window->setWindowTitle("Group " + value);
            return window;
        });
    }

    WindowRegistry registry;
    int made = 0;
};

} // namespace

TEST_F(RegistryFixture, OneWindowPerKeyAndAskingAgainBringsItForward) {
    QSignalSpy created(&registry, &WindowRegistry::windowCreated);
    QMainWindow* single = registry.openWindow("Single");
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    // The registry sets delete-on-close, which makes closing free the key.
    EXPECT_TRUE(single->testAttribute(Qt::WA_DeleteOnClose));

    QMainWindow* a = registry.openGroupWindow("Group", "a");
    QMainWindow* b = registry.openGroupWindow("Group", "b");
    EXPECT_NE(a, b);
    EXPECT_NE(a, single);

    // Minimized first, to show that asking again restores the window, not just returns it.
    single->showMinimized();
    EXPECT_EQ(registry.openWindow("Single"), single);
    EXPECT_FALSE(single->isMinimized());
    EXPECT_TRUE(single->isVisible());
    EXPECT_EQ(registry.openGroupWindow("Group", "a"), a);
    // Five open calls but only three factory runs: repeated keys reuse their windows.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(created.size(), 3);
    // windows() lists the windows in the order they were first opened.
    EXPECT_EQ(registry.windows(), (QList<QMainWindow*>{single, a, b}));
    EXPECT_EQ(registry.groupWindow("Group", "b"), b);
    EXPECT_EQ(registry.window("Single"), single);
}

TEST_F(RegistryFixture, ClosingDeletesTheWindowAndFreesItsKey) {
    QPointer<QMainWindow> window = registry.openGroupWindow("Group", "a");
    window->close();
    // Deletion after close is deferred to the event loop, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(registry.groupWindow("Group", "a"), nullptr);
    EXPECT_TRUE(registry.windows().isEmpty());

    QMainWindow* again = registry.openGroupWindow("Group", "a");
    ASSERT_NE(again, nullptr);
    // Reopening a freed key calls the factory again: two windows made in all.
    EXPECT_EQ(made, 2);
}

TEST_F(RegistryFixture, UnknownKeysAndEmptyFactoriesOpenNothing) {
    // A factory returning null opens nothing and leaves no entry, so windows() stays empty.
    registry.registerWindow("Nothing", [] { return nullptr; });
    EXPECT_EQ(registry.openWindow("Unknown"), nullptr);
    EXPECT_EQ(registry.openGroupWindow("Unknown", "a"), nullptr);
    EXPECT_EQ(registry.openGroupWindow("Single", "a"), nullptr) << "a single window is no group";
    // Names are looked up by kind: a group name cannot be opened as a single window, nor the
    // reverse.
    EXPECT_EQ(registry.openWindow("Group"), nullptr) << "a group is no single window";
    EXPECT_EQ(registry.openWindow("Nothing"), nullptr);
    EXPECT_TRUE(registry.windows().isEmpty());
    EXPECT_FALSE(registry.bringLastActiveForward());
}

TEST_F(RegistryFixture, TheLastActiveWindowIsBroughtForward) {
    QMainWindow* single = registry.openWindow("Single");
    QMainWindow* a = registry.openGroupWindow("Group", "a");
    // Until some window is activated, the newest one counts as last active.
    EXPECT_EQ(registry.lastActiveWindow(), a) << "the newest window until one is activated";

    QApplication::setActiveWindow(single);
    // Activation reaches the registry through events, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return registry.lastActiveWindow() == single; }));

    single->showMinimized();
    EXPECT_TRUE(registry.bringLastActiveForward());
    EXPECT_FALSE(single->isMinimized());

    QPointer<QMainWindow> closing = single;
    single->close();
    EXPECT_TRUE(waitUntil([&] { return closing.isNull(); }));
    // When the last active window closes, the newest remaining window takes its place.
    EXPECT_EQ(registry.lastActiveWindow(), a) << "a closed window hands over to the newest one";
}

TEST(WindowRegistry, WindowsStillOpenGoWithTheRegistry) {
    QPointer<QMainWindow> window;
    {
        WindowRegistry registry;
        registry.registerWindow("Single", [] { return new QMainWindow; });
        window = registry.openWindow("Single");
        ASSERT_FALSE(window.isNull());
    }
    // Destroying the registry deleted the window it still held open.
    EXPECT_TRUE(window.isNull());
}

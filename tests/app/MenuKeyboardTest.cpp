// The menus from the keyboard: Alt and a letter open each menu of the menu
// bar, every item has a letter of its own in its menu, the letters are
// underlined while Alt is held and in a menu opened from the keyboard, and a
// screen reader hears the texts as they are written.
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/MenuMnemonics.h"
#include "app/MnemonicCues.h"

#include "MenuTestSupport.h"
#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

// The letter Alt chooses for an action, as Qt reads its text ("" for none).
QString letterOf(const QAction* action) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    return mnemonic.isEmpty() ? QString() : QKeySequence(mnemonic[0].key()).toString().toLower();
}

// "Text [letter]" for every item, "-" for a divider.
QStringList lettered(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* action : actions) {
        out << (action->isSeparator()
                    ? QStringLiteral("-")
                    : shownText(action) + QStringLiteral(" [") + letterOf(action) + u']');
    }
    return out;
}

// What a screen reader hears for each child of `widget`.
QStringList accessibleChildNames(QWidget* widget) {
    QStringList out;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    for (int i = 0; face != nullptr && i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (child->role() != QAccessible::Separator) {
            out << child->text(QAccessible::Name);
        }
    }
    return out;
}

struct MenuKeyboardTest : ::testing::Test {
    MenuKeyboardTest() {
        shell.launch();
        chooser = shell.registry().window(AppWindows::readRequestsWindow);
        chooser->activateWindow();
        QApplication::setActiveWindow(chooser);
        EXPECT_TRUE(waitUntil([&] { return chooser->isActiveWindow(); }));
    }
    ~MenuKeyboardTest() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        for (QMainWindow* window : shell.registry().windows()) {
            window->close();
        }
    }

    QMenu* application() const { return topMenu(chooser, AppMenuCommands::applicationMenu); }

    EngineHarness harness;
    AppShell shell{harness.context(), harness.engine()};
    QMainWindow* chooser = nullptr;
};

} // namespace

TEST(MenuMnemonicsTest, WordStartsFirstThenAnyLetterEachOnce) {
    MenuMnemonics menu;
    EXPECT_EQ(menu.mark("About Modbus Quillon"), "&About Modbus Quillon");
    EXPECT_EQ(menu.mark("Application"), "A&pplication") << "A is taken, p is next";
    EXPECT_EQ(menu.mark("Modbus TCP Function reference"), "&Modbus TCP Function reference");
    EXPECT_EQ(menu.mark("Macros"), "Ma&cros") << "m and a are taken";
    EXPECT_EQ(menu.mark("R&D"), "&R&&D") << "a text's own & is doubled";
    EXPECT_EQ(menu.mark("…"), "…") << "nothing to mark";
    EXPECT_EQ(menu.mark("Mac"), "Mac") << "every letter taken";
}

TEST_F(MenuKeyboardTest, EveryItemHasALetterOfItsOwnInItsMenu) {
    EXPECT_EQ(lettered(chooser->menuBar()->actions()),
              (QStringList{"Modbus Quillon [m]", "File [f]", "Help [h]"}));
    EXPECT_EQ(lettered(application()->actions()),
              (QStringList{"About Modbus Quillon [a]", "Check for Updates\u2026 [c]", "-",
                           "Modbus TCP Function reference [m]", "Settings... [s]", "-",
                           "Quit Modbus Quillon [q]"}));
    EXPECT_EQ(lettered(submenu(application(), "Settings...")->actions()),
              (QStringList{"Application [a]", "-", "Devices [d]", "Requests [r]", "-", "Macros [m]",
                           "Write request panels [w]"}));
    EXPECT_EQ(lettered(topMenu(chooser, "File")->actions()),
              (QStringList{"Write Request... [w]", "Read Request... [r]"}));
    EXPECT_EQ(lettered(topMenu(chooser, "Help")->actions()),
              (QStringList{"Welcome [w]", "-", "User Guide [u]", "News [n]", "Support [s]"}));
}

TEST_F(MenuKeyboardTest, AltAndTheLetterOpenEachMenu) {
    const struct {
        Qt::Key key;
        const char* menu;
    } menus[] = {{Qt::Key_M, "Modbus Quillon"}, {Qt::Key_F, "File"}, {Qt::Key_H, "Help"}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        ASSERT_TRUE(typeKey(m.key, Qt::AltModifier));
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_EQ(QApplication::activePopupWidget(), topMenu(chooser, m.menu));
        saveScreenshot(QApplication::activePopupWidget(),
                       QStringLiteral("menu-by-keyboard-") +
                           QString::fromLatin1(m.key == Qt::Key_M ? "application" : m.menu));
        ASSERT_TRUE(typeKey(Qt::Key_Escape));
        ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }

    // The letters go on into a submenu and its item: Settings, Devices.
    ASSERT_TRUE(typeKey(Qt::Key_M, Qt::AltModifier));
    ASSERT_TRUE(typeKey(Qt::Key_S));
    ASSERT_TRUE(waitUntil([&] {
        return QApplication::activePopupWidget() == submenu(application(), "Settings...");
    }));
    ASSERT_TRUE(typeKey(Qt::Key_D));
    EXPECT_TRUE(waitUntil([&] { return shell.registry().window(AppWindows::devices) != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuKeyboardTest, ScreenReadersHearTheTextsWithoutTheMarks) {
    EXPECT_EQ(accessibleChildNames(chooser->menuBar()),
              (QStringList{"Modbus Quillon", "File", "Help"}));
    EXPECT_EQ(accessibleChildNames(application()),
              (QStringList{"About Modbus Quillon", "Check for Updates\u2026",
                           "Modbus TCP Function reference", "Settings...", "Quit Modbus Quillon"}));
    EXPECT_EQ(
        accessibleChildNames(submenu(application(), "Settings...")),
        (QStringList{"Application", "Devices", "Requests", "Macros", "Write request panels"}));
    EXPECT_EQ(accessibleChildNames(topMenu(chooser, "File")),
              (QStringList{"Write Request...", "Read Request..."}));
    EXPECT_EQ(accessibleChildNames(topMenu(chooser, "Help")),
              (QStringList{"Welcome", "User Guide", "News", "Support"}));
}

TEST_F(MenuKeyboardTest, TheLettersAreUnderlinedOnlyWhileAltIsHeld) {
    QMenuBar* bar = chooser->menuBar();
    const auto underlined = [bar] {
        return bar->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, bar) != 0;
    };
    const auto drawn = [bar] {
        QApplication::processEvents();
        return bar->grab().toImage();
    };
    EXPECT_FALSE(underlined());
    const QImage plain = drawn();
    saveScreenshot(bar, QStringLiteral("menu-bar-plain"));

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(MnemonicCues::altHeld());
    EXPECT_TRUE(underlined());
    EXPECT_NE(drawn(), plain) << "the letters are underlined";
    saveScreenshot(bar, QStringLiteral("menu-bar-alt-held"));

    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    EXPECT_FALSE(underlined());
    EXPECT_EQ(drawn(), plain);

    // Held when the application lost the keyboard: not held any more.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(MnemonicCues::altHeld());
}

// A menu opened by Alt and its letter goes on showing its letters once Alt is
// let go, since the letter alone chooses an item there; the same menu opened
// with the mouse shows none.
TEST_F(MenuKeyboardTest, AMenuOpenedFromTheKeyboardKeepsItsLettersUnderlined) {
    QMenu* file = topMenu(chooser, AppMenuCommands::fileMenu);
    ASSERT_NE(file, nullptr);
    // "Read Request..." as a screen reader finds it, and as it is drawn
    // there (not the first item, which the keyboard highlights).
    const auto drawnItem = [file] {
        QApplication::processEvents();
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
        for (int i = 0; menu != nullptr && i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            if (item->text(QAccessible::Name) == QStringLiteral("Read Request...")) {
                const QRect area(file->mapFromGlobal(item->rect().topLeft()), item->rect().size());
                return file->grab(area).toImage();
            }
        }
        return QImage();
    };
    const auto closeMenus = [] {
        QApplication::activePopupWidget()->close();
        return waitUntil([] { return QApplication::activePopupWidget() == nullptr; });
    };
    const auto openByMouse = [&] {
        QMenuBar* bar = chooser->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(file->menuAction()).center());
        return waitUntil([file] { return QApplication::activePopupWidget() == file; });
    };

    ASSERT_TRUE(openByMouse());
    const QImage plain = drawnItem();
    ASSERT_FALSE(plain.isNull());
    ASSERT_TRUE(closeMenus());

    ASSERT_TRUE(typeKey(Qt::Key_F, Qt::AltModifier));
    ASSERT_TRUE(waitUntil([file] { return QApplication::activePopupWidget() == file; }));
    QTest::keyRelease(file, Qt::Key_Alt); // the user lets go of Alt
    ASSERT_FALSE(MnemonicCues::altHeld());
    EXPECT_NE(drawnItem(), plain) << "the letter is underlined";
    saveScreenshot(file, QStringLiteral("menu-by-keyboard-alt-released"));
    // Its letter still works.
    ASSERT_TRUE(typeKey(Qt::Key_R));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

    // Opened with the mouse again: no letters.
    ASSERT_TRUE(openByMouse());
    EXPECT_EQ(drawnItem(), plain);
    ASSERT_TRUE(closeMenus());
}

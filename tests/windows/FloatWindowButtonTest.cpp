/*
 * Checks the float button and WindowLevel. FloatWindowButton::addToToolBar places the button in a
 * main window's toolbar and it sits at the toolbar's trailing edge. Clicks toggle its selected
 * flag, its symbol tag and its colour, and selectedChanged is emitted only on a real change.
 * WindowLevel::apply sets the floating flag before a window is shown without showing it, and on a
 * shown window keeps it visible in place.
 */
#include "windows/FloatWindowButton.h"
#include "windows/WindowLevel.h"

#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolBar>

namespace {

// Counts pixels whose every channel is within 23 of the colour; alpha is ignored.
int pixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24 &&
                std::abs(pixel.green() - colour.green()) < 24 &&
                std::abs(pixel.blue() - colour.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(FloatWindowButton, ClickingFlipsTheFlagAndSwapsTheSymbolAndColour) {
    QMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    FloatWindowButton* button = FloatWindowButton::addToToolBar(&window);
    window.resize(464, 250);
    window.show();
    QSignalSpy changes(button, &FloatWindowButton::selectedChanged);

    EXPECT_EQ(button->accessibleName(), QStringLiteral("Float window"));
    EXPECT_EQ(button->accessibleDescription(),
              QStringLiteral("Select to toggle window float mode"));
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(Symbols::tagOf(button), QStringLiteral("pin.slash"));
    // Unselected, the button is drawn with more than 10 pixels near the gray named colour.
    EXPECT_GT(pixelsNear(button->grab().toImage(), NamedColours::gray()), 10);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(Symbols::tagOf(button), QStringLiteral("pin"));
    EXPECT_GT(pixelsNear(button->grab().toImage(), NamedColours::blue()), 10);
    saveScreenshot(&window, "float-button-selected");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(Symbols::tagOf(button), QStringLiteral("pin.slash"));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);

    // Setting the value it already has emits nothing.
    button->setSelected(false);
    EXPECT_EQ(changes.size(), 2) << "setting the same value is no change";
}

TEST(FloatWindowButton, SitsAtTheTrailingEdgeOfTheToolbar) {
    QMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    FloatWindowButton* button = FloatWindowButton::addToToolBar(&window);
    window.resize(464, 250);
    window.show();
    const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
    // The button's left edge is in the right half of the 464-wide window and its right edge within
    // 24 pixels of the window's right edge.
    EXPECT_GT(inWindow.left(), window.width() / 2);
    EXPECT_GE(inWindow.right(), window.width() - 24);
}

TEST(WindowLevel, FloatingBeforeTheFirstShowOnlySetsTheFlag) {
    QMainWindow window;
    WindowLevel::apply(&window, true);
    EXPECT_TRUE(WindowLevel::isFloating(&window));
    // The flag reads back as floating though the window was never shown.
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowLevel, FloatingAShownWindowKeepsItVisibleWhereItWas) {
    QMainWindow window;
    window.setCentralWidget(new QLabel("content"));
    window.setGeometry(120, 140, 480, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();

    // Going true, false and true covers both directions and a second float after a return.
    for (const bool floating : {true, false, true}) {
        SCOPED_TRACE(floating);
        WindowLevel::apply(&window, floating);
        EXPECT_EQ(WindowLevel::isFloating(&window), floating);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), before);
    }
}

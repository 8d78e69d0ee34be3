#include "widgets/FittedContentArea.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A window whose content is a button above a block of `size`.
struct Window {
    explicit Window(QSize size) {
        window.setWindowTitle(QStringLiteral("Read Request Results"));
        area = new FittedContentArea(&window);
        auto* layout = new QVBoxLayout(area->content());
        button = new QPushButton(QStringLiteral("Refresh"), area->content());
        layout->addWidget(button);
        block = new QWidget(area->content());
        block->setFixedSize(size);
        layout->addWidget(block);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QMainWindow window;
    FittedContentArea* area;
    QPushButton* button;
    QWidget* block;
};

bool isTabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Presses `key` until `bar` stands at `end` (at most 500 times).
void pressUntil(Qt::Key key, const QScrollBar* bar, int end) {
    for (int press = 0; press < 500 && bar->value() != end; ++press) {
        ASSERT_TRUE(typeKey(key));
    }
}

// What the mouse scrolls, the keyboard scrolls: while the screen cuts the
// content, down or across, the window stays within the screen, the area is
// a Tab stop that shows a ring, and the keys take it from end to end; a
// screen reader names it after its window. Where the content fits, Tab
// passes it by.
TEST(FittedContentArea, TheKeysScrollWhatTheScreenCuts) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        const char* way;
        QSize block;
        Qt::Orientation bar;
        Qt::Key forward; // a page, or a step where the keys move no page
        Qt::Key back;
    } ways[] = {
        {"down", QSize(300, 2 * screen.height()), Qt::Vertical, Qt::Key_PageDown, Qt::Key_PageUp},
        {"across", QSize(2 * screen.width(), 100), Qt::Horizontal, Qt::Key_Right, Qt::Key_Left},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        Window shown(way.block);
        QScrollBar* bar = way.bar == Qt::Vertical ? shown.area->verticalScrollBar()
                                                  : shown.area->horizontalScrollBar();
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));
        EXPECT_LE(shown.window.frameGeometry().width(), screen.width());
        EXPECT_LE(shown.window.frameGeometry().height(), screen.height());
        ASSERT_TRUE(isTabStop(shown.area));
        EXPECT_EQ(accessibleNameOf(shown.area), QStringLiteral("Read Request Results"));
        shown.window.setWindowTitle(QStringLiteral("Tank levels"));
        EXPECT_EQ(accessibleNameOf(shown.area), QStringLiteral("Tank levels"));

        shown.button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(typeKey(Qt::Key_Tab));
        ASSERT_TRUE(shown.area->hasFocus());
        // The ring, down the area's leading edge beside the block (the
        // button has a frame of the same colour when it has the focus).
        const QColor highlight = shown.area->palette().color(QPalette::Highlight);
        const QRect edge(shown.area->mapTo(&shown.window, QPoint(0, shown.block->y() + 10)),
                         QSize(3, 60));
        EXPECT_GT(pixelsNear(shown.window.grab().toImage(), edge, highlight, 80), 30);
        saveScreenshot(&shown.window,
                       QStringLiteral("fitted-content-area-focused-%1").arg(way.way));

        pressUntil(way.forward, bar, bar->maximum());
        EXPECT_EQ(bar->value(), bar->maximum());
        pressUntil(way.back, bar, bar->minimum());
        EXPECT_EQ(bar->value(), bar->minimum());

        // Without the focus, no ring.
        ASSERT_TRUE(typeKey(Qt::Key_Tab));
        ASSERT_TRUE(shown.button->hasFocus());
        EXPECT_EQ(pixelsNear(shown.window.grab().toImage(), edge, highlight, 80), 0);

        // The content comes to fit: the area scrolls no more, and Tab passes it.
        shown.block->setFixedSize(300, 100);
        EXPECT_TRUE(waitUntil([&] { return !isTabStop(shown.area); }));
        EXPECT_FALSE(bar->isVisible());
        ASSERT_TRUE(typeKey(Qt::Key_Tab));
        EXPECT_TRUE(shown.button->hasFocus());
    }
}

} // namespace

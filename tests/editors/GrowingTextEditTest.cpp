/*
 * Checks that GrowingTextEdit gets taller as lines are added, stops at a height limit beyond which
 * it scrolls, so 10 and 12 lines give the same height, and grows again when narrowing the window
 * wraps a single long line.
 */
#include "editors/GrowingTextEdit.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

TEST(GrowingTextEditTest, GrowsWithItsLinesUpToTheLimitAndWithNarrowing) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new GrowingTextEdit(&window, 6);
    layout->addWidget(field);
    layout->addStretch(1);
    window.resize(400, 400);
    window.show();
    runEventsFor(std::chrono::milliseconds(50));

    const int empty = field->height();
    field->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    const int four = field->height();
    EXPECT_GT(four, empty);
    field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    const int capped = field->height();
    EXPECT_GT(capped, four);
    field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"));
    EXPECT_EQ(field->height(), capped) << "beyond the limit it scrolls";

    // One long line wraps into more lines as the window narrows.
    field->setPlainText(QStringLiteral("a few words that fit on one line of a wide field"));
    // Height follows the layout after a delay, so the test waits for the one-line text to return
    // to the empty height. Any growth after the resize can then come only from wrapping.
    ASSERT_TRUE(waitUntil([&] { return field->height() == empty; }));
    window.resize(120, 400);
    EXPECT_TRUE(waitUntil([&] { return field->height() > empty; }));
}

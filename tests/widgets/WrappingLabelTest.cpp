#include "widgets/WrappingLabel.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>

#include <algorithm>

namespace {

const QString unbroken = QStringLiteral(
    "https://downloads.example.com/firmware/pump-controller/release-candidates/2024-11-05/"
    "build-0000000000000000000000000000000000000000000000000000000.bin");

// The lines a label's text takes at `width`.
int linesAt(const WrappingLabel& label, int width) {
    return label.heightForWidth(width) / label.fontMetrics().lineSpacing();
}

// Where words break, and that a word longer than the line breaks anywhere.
TEST(WrappingLabel, WrapsBetweenWordsAndWithinAWordTooLongForTheLine) {
    WrappingLabel label(QAccessible::StaticText);
    const QFontMetrics metrics = label.fontMetrics();
    const int alphaBeta = metrics.horizontalAdvance(QStringLiteral("alpha beta"));
    const struct {
        const char* name;
        QString text;
        int width;
        int lines;
    } cases[] = {
        {"words that fit", QStringLiteral("alpha beta"), alphaBeta + 4, 1},
        {"words that do not", QStringLiteral("alpha beta"), alphaBeta - 4, 2},
        {"an unbroken text, wide", unbroken, 4000, 1},
        {"an unbroken text, narrow", unbroken, 200,
         (metrics.horizontalAdvance(unbroken) + 199) / 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label.setText(c.text);
        // Within a line of the estimate: glyphs do not split evenly.
        EXPECT_GE(linesAt(label, c.width), c.lines);
        EXPECT_LE(linesAt(label, c.width), c.lines + 1);
        if (c.lines == 1) {
            EXPECT_EQ(linesAt(label, c.width), 1);
        }
    }
    // However long the text, the label asks for a few characters' width at
    // least and for its preferred line length at most.
    EXPECT_LT(label.minimumSizeHint().width(), 10 * metrics.averageCharWidth());
    EXPECT_LE(label.sizeHint().width(), 60 * metrics.averageCharWidth());
    label.setText(QStringLiteral("Acme"));
    EXPECT_EQ(label.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Acme")));
}

// A measure is of the text and font shown now, never of what was measured
// before at the same width.
TEST(WrappingLabel, MeasuresFollowTheTextAndTheFont) {
    WrappingLabel label(QAccessible::StaticText);
    label.setText(QStringLiteral("Acme"));
    EXPECT_EQ(linesAt(label, 200), 1);
    EXPECT_EQ(label.sizeHint().width(), label.fontMetrics().horizontalAdvance("Acme"));

    label.setText(unbroken);
    WrappingLabel fresh(QAccessible::StaticText);
    fresh.setText(unbroken);
    EXPECT_EQ(label.heightForWidth(200), fresh.heightForWidth(200));
    EXPECT_EQ(label.sizeHint(), fresh.sizeHint());

    QFont large = label.font();
    large.setPointSize(large.pointSize() * 2);
    label.setFont(large);
    WrappingLabel other(QAccessible::StaticText);
    other.setFont(large);
    other.setText(unbroken);
    EXPECT_EQ(label.heightForWidth(200), other.heightForWidth(200));
    EXPECT_GT(label.heightForWidth(200),
              WrappingLabel(QAccessible::StaticText).heightForWidth(200));
    EXPECT_EQ(label.sizeHint(), other.sizeHint());
}

// The rows of `image` that hold ink, and the columns, as [first, last].
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
};
Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

QImage painted(WrappingLabel& label, int width) {
    label.resize(width, label.heightForWidth(width));
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// It draws the lines it measured: the last line's ink ends within the last
// line of its height, and a centred short text stands in the middle.
TEST(WrappingLabel, DrawsTheLinesItMeasured) {
    WrappingLabel label(QAccessible::Heading);
    label.setAttribute(Qt::WA_NoSystemBackground);
    label.setText(unbroken);
    const QImage wrapped = painted(label, 200);
    const Ink ink = inkOf(wrapped);
    ASSERT_GE(ink.top, 0);
    EXPECT_GT(ink.bottom, wrapped.height() - label.fontMetrics().lineSpacing());
    EXPECT_LE(ink.right, 200);
    saveScreenshot(&label, QStringLiteral("wrapping-label-narrow"));

    label.setText(QStringLiteral("Pump"));
    label.setAlignment(Qt::AlignHCenter);
    const Ink centred = inkOf(painted(label, 400));
    ASSERT_GE(centred.left, 0);
    EXPECT_NEAR(centred.left, 400 - 1 - centred.right, 3);
    EXPECT_EQ(label.height(), label.fontMetrics().lineSpacing());
}

// Read as its role, named by the text it shows, with no parts of its own.
TEST(WrappingLabel, ReadsAsItsRoleNamedByItsText) {
    for (const QAccessible::Role role : {QAccessible::Heading, QAccessible::StaticText}) {
        WrappingLabel label(role);
        label.setText(QStringLiteral("Tank levels"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), role);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Tank levels"));
        EXPECT_EQ(node->childCount(), 0);
        label.setText(QStringLiteral("Tank level"));
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Tank level"));
    }
}

} // namespace

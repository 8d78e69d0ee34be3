#include "widgets/WrappingText.h"
#include "widgets/DisplayText.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString unbroken = QStringLiteral(
    "https://downloads.example.com/firmware/pump-controller/release-candidates/2024-11-05/"
    "build-0000000000000000000000000000000000000000000000000000000.bin");

// A long text without a blank asks for little width and takes more lines as
// it narrows; its window never has to be wider than a few characters.
TEST(WrappingText, AnUnbrokenTextWrapsAnywhere) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new WrappingText(&window);
    text->setText(unbroken);
    layout->addWidget(text);
    layout->addStretch(1);

    const QFontMetrics metrics = text->fontMetrics();
    EXPECT_LT(text->minimumSizeHint().width(), 10 * metrics.averageCharWidth());
    EXPECT_LE(text->sizeHint().width(), 61 * metrics.averageCharWidth());
    EXPECT_LT(window.minimumSizeHint().width(), 200);
    const int wide = text->heightForWidth(2000);
    const int narrow = text->heightForWidth(200);
    EXPECT_LT(wide, 2 * metrics.height());
    EXPECT_GE(narrow, 3 * metrics.height());

    window.resize(220, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(waitUntil([&] { return text->height() == text->heightForWidth(text->width()); }));
    EXPECT_GE(text->height(), 3 * metrics.height());
    saveScreenshot(&window, QStringLiteral("wrapping-text-narrow"));

    // A short text asks for its own width only.
    text->setText(QStringLiteral("Acme"));
    EXPECT_LT(text->sizeHint().width(), 10 * metrics.averageCharWidth());
}

// Words break at blanks where they can.
TEST(WrappingText, WordsBreakBetweenWords) {
    WrappingText text;
    text.setText(QStringLiteral("alpha beta"));
    const int alpha = text.fontMetrics().horizontalAdvance(QStringLiteral("alpha beta"));
    const int line = text.fontMetrics().height();
    EXPECT_LT(text.heightForWidth(alpha + 4), 2 * line);
    EXPECT_GE(text.heightForWidth(alpha - 4), 2 * line);
    EXPECT_LT(text.heightForWidth(alpha - 4), 3 * line) << "not broken within a word";
}

// Selected and copied whole, without the marks that isolate it; a screen
// reader gets the whole text, NUL and all as symbols.
TEST(WrappingText, SelectableTextCopiesAndReadsWhole) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new WrappingText(&window);
    text->setSelectable(true);
    const QString shown = DisplayText::of(QString::fromUtf16(u"A\0B \u202Exyz", 8));
    text->setText(shown);
    layout->addWidget(text);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    EXPECT_TRUE(text->isReadOnly());
    text->selectAll();
    text->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A<NUL>B <U+202E>xyz"));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->textInterface(), nullptr);
    const QString read =
        accessible->textInterface()->text(0, accessible->textInterface()->characterCount());
    EXPECT_EQ(DisplayText::withoutIsolation(read), QStringLiteral("A<NUL>B <U+202E>xyz"));
}

// The height of `shown` laid out alone in `font` at `width`, as a wrapped
// text lays it out.
int laidOut(const QString& shown, const QFont& font, int width) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(shown);
    document.setTextWidth(width);
    return std::max(static_cast<int>(std::ceil(document.size().height())),
                    QFontMetrics(font).lineSpacing());
}

// Every text is measured in its own font and words, whatever was measured
// before it: texts measured in turn, a text changed, a text set in another
// font each give the heights of that text laid out alone.
TEST(WrappingText, EachMeasureIsOfItsOwnTextAndFont) {
    const QString words =
        QStringLiteral("Circulation pump of the north boiler house, second floor");
    WrappingText large;
    QFont largeFont = large.font();
    largeFont.setPointSize(20);
    large.setFont(largeFont);
    large.setText(unbroken);
    WrappingText small;
    small.setText(words);
    for (const int width : {120, 300, 2000, 120}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(large.heightForWidth(width), laidOut(unbroken, largeFont, width));
        EXPECT_EQ(small.heightForWidth(width), laidOut(words, small.font(), width));
    }

    small.setText(unbroken);
    EXPECT_EQ(small.heightForWidth(300), laidOut(unbroken, small.font(), 300));
    small.setFont(largeFont);
    EXPECT_EQ(small.heightForWidth(300), laidOut(unbroken, largeFont, 300));
    EXPECT_EQ(small.sizeHint(), large.sizeHint());
}

// Markup in a text is shown as written.
TEST(WrappingText, ShowsPlainTextOnly) {
    WrappingText text;
    text.setText(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(text.text(), QStringLiteral("<b>x</b>"));
    EXPECT_FALSE(text.acceptRichText());
}

} // namespace

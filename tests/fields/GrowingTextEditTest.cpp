/*
 * Checks that GrowingTextEdit's height follows its text: it grows with more lines up to a limit
 * passed at construction and scrolls beyond it, and it grows again when a narrower window makes a
 * long line wrap. In one-paragraph mode it stays one line high until its text wraps, ignores
 * Return and Enter, and turns pasted line breaks into blanks, while a default field keeps them.
 * The last test applies the same joining to a plain QLineEdit through OneLineText.
 */
#include "fields/GrowingTextEdit.h"
#include "fields/OneLineText.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

TEST(GrowingTextEditTest, GrowsWithItsLinesUpToTheLimitAndWithNarrowing) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Ten lines must already reach the limit set by the second argument, since the test expects
    // twelve lines to give the same height as ten.
    auto* field = new GrowingTextEdit(&window, 6);
    layout->addWidget(field);
    layout->addStretch(1);
    window.resize(400, 400);
    window.show();
    // Lets the shown window lay itself out before the empty height is read as the baseline for
    // every comparison below.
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
    // ASSERT, because the narrowing check compares against the empty height: at 400 pixels the
    // sentence must first fit on one line, and waitUntil allows for the height settling on a later
    // event-loop turn.
    ASSERT_TRUE(waitUntil([&] { return field->height() == empty; }));
    // At 120 pixels the same sentence must wrap, so the height has to rise above the one-line
    // height.
    window.resize(120, 400);
    EXPECT_TRUE(waitUntil([&] { return field->height() > empty; }));
}

// A name field: one line until its text wraps; Return types nothing, and a
// line break pasted or dropped into it becomes a blank.
TEST(GrowingTextEditTest, AOneParagraphFieldKeepsItsTextOnOneLineThatWraps) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new GrowingTextEdit(&window);
    auto* multiLine = new GrowingTextEdit(&window);
    // Only this field is one-paragraph; multiLine keeps the default and serves as the comparison,
    // both for height and for pasting.
    field->setOneParagraph(true);
    layout->addWidget(field);
    layout->addWidget(multiLine);
    layout->addStretch(1);
    window.resize(300, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Even empty, the default field is expected to be taller, so the one-paragraph mode changes
    // the empty height as well.
    EXPECT_LT(field->height(), multiLine->height()) << "one line, not two";

    const int oneLine = field->height();
    field->setFocus();
    // The sentence has no line break but is long enough to wrap at 300 pixels, so any growth comes
    // from wrapping alone.
    QTest::keyClicks(field, QStringLiteral("Open the mixing valves of the north boiler house, "
                                           "then start its circulation pump"));
    EXPECT_GT(field->height(), oneLine);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_FALSE(field->toPlainText().contains(QLatin1Char('\n')));

    auto* pasted = new QMimeData;
    // The text mixes "\n", "\r\n", U+2029 and a trailing lone "\r"; the expected result has one
    // blank for each, so "\r\n" counts as a single break and the trailing "\r" leaves a trailing
    // blank.
    pasted->setText(QStringLiteral("Pump 1\nPump 2\r\nPump\u20293\r"));
    QApplication::clipboard()->setMimeData(pasted);
    field->selectAll();
    field->paste();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Pump 1 Pump 2 Pump 3 "));

    // The other fields keep their line breaks.
    multiLine->setFocus();
    // The multi-line field gets the same clipboard; only the first two lines are checked, so what
    // U+2029 and the lone "\r" become there is not pinned down.
    multiLine->paste();
    EXPECT_TRUE(multiLine->toPlainText().startsWith(QStringLiteral("Pump 1\nPump 2\n")));
}

// A line edit of a name: a pasted line break becomes a blank before the
// field reports the edit, with the cursor after what was pasted.
TEST(OneLineTextTest, ALineEditOfANameTakesNoLineBreak) {
    QLineEdit field;
    OneLineText::apply(&field);
    QStringList edited;
    QObject::connect(&field, &QLineEdit::textEdited,
                     [&edited](const QString& text) { edited.append(text); });
    // setText does not emit textEdited, so the spy sees only the paste; the cursor at 1 puts the
    // paste between "a" and "b".
    field.setText(QStringLiteral("ab"));
    field.setCursorPosition(1);
    auto* pasted = new QMimeData;
    pasted->setText(QStringLiteral("x\r\ny\nz"));
    QApplication::clipboard()->setMimeData(pasted);
    field.paste();
    // "x\r\ny\nz" becomes "x y z" (five characters), so the text reads "ax y zb" and the cursor
    // sits at 1 + 5 = 6.
    EXPECT_EQ(field.text(), QStringLiteral("ax y zb"));
    EXPECT_EQ(field.cursorPosition(), 6);
    // One textEdited, already carrying the joined text, so no listener ever sees the line breaks.
    EXPECT_EQ(edited, QStringList{QStringLiteral("ax y zb")});
    // joined treats U+2028, U+0085, vertical tab and form feed as line breaks too, each becoming
    // one blank.
    EXPECT_EQ(OneLineText::joined(QStringLiteral("a\u2028b\u0085c\vd\fe")),
              QStringLiteral("a b c d e"));
}

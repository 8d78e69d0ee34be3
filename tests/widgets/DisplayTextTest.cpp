/*
 * Checks how stored names become shown text. Plain text, empty text included, comes back
 * unchanged. Each control, direction or separator character is replaced by a visible bracketed
 * name, and the result is wrapped between FSI and PDI. Text holding right-to-left letters is
 * wrapped the same way, with nothing in it renamed. withoutIsolation is checked to undo only that
 * wrapper, and a text layout checks that a wrapped override no longer reverses its letters in a
 * sentence.
 */
#include "widgets/DisplayText.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QTextLayout>

namespace {

// The Unicode First Strong Isolate and Pop Directional Isolate marks that bracket a shown text.
const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

QString isolated(const QString& text) {
    return fsi + text + pdi;
}

// A trace label for failures, the text as stored, and the text expected on screen.
struct Case {
    const char* name;
    QString stored;
    QString shown;
};

TEST(DisplayText, ShowsEveryStoredTextVisiblyInItsOwnOrder) {
    // The cases expect the FSI–PDI wrapper exactly when a character was named or right-to-left
    // letters are present.
    const Case cases[] = {
        {"plain text is left as it is", QStringLiteral("Boiler PLC 2"),
         QStringLiteral("Boiler PLC 2")},
        {"accents and symbols too", QStringLiteral("Chaudière °C – 5 €"),
         QStringLiteral("Chaudière °C – 5 €")},
        {"beyond the basic plane", QStringLiteral("Pump \U0001F6B0"),
         QStringLiteral("Pump \U0001F6B0")},
        {"an empty text", QString(), QString()},
        {"a NUL stops no reader", QString::fromUtf16(u"A\0B", 3),
         isolated(QStringLiteral("A<NUL>B"))},
        {"C0 controls and DEL by their names", QString::fromUtf16(u"\t\n\r\x1b\x1f\x7f", 6),
         isolated(QStringLiteral("<HT><LF><CR><ESC><US><DEL>"))},
        {"a right-to-left override is named, not obeyed", QStringLiteral("\u202ERTL-override text"),
         isolated(QStringLiteral("<U+202E>RTL-override text"))},
        {"every direction control",
         QStringLiteral("a\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069b"),
         isolated(QStringLiteral("a<U+200E><U+200F><U+061C><U+202A><U+202B><U+202C><U+202D>"
                                 "<U+2066><U+2067><U+2068><U+2069>b"))},
        {"C1 controls and separators", QStringLiteral("x\u0085y\u2028z\u2029"),
         isolated(QStringLiteral("x<U+0085>y<U+2028>z<U+2029>"))},
        {"right-to-left letters stand apart", QStringLiteral("\u05E9\u05DC\u05D5\u05DD 1"),
         isolated(QStringLiteral("\u05E9\u05DC\u05D5\u05DD 1"))},
        {"Arabic digits too", QStringLiteral("No. \u0661\u0662"),
         isolated(QStringLiteral("No. \u0661\u0662"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = DisplayText::of(c.stored);
        EXPECT_EQ(shown, c.shown);
        // Only one leading FSI and one trailing PDI are taken off: for example, a NUL case shown
        // at 9 characters gives mid(1, 7), which is "A<NUL>B".
        EXPECT_EQ(DisplayText::withoutIsolation(shown),
                  c.shown.startsWith(fsi) ? c.shown.mid(1, c.shown.size() - 2) : c.shown);
    }
}

// Laid out in a sentence, an isolated override no longer turns the text
// round: the characters show left to right in their stored order.
TEST(DisplayText, AnOverriddenTextReadsInItsStoredOrderInASentence) {
    const QString sentence = QStringLiteral("Device: ") +
                             DisplayText::of(QStringLiteral("\u202Eabc")) + QStringLiteral(" ok");
    QTextLayout layout(sentence);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line is made wide enough that nothing wraps, so cursorToX gives each position's place on
    // one row.
    line.setLineWidth(10000);
    layout.endLayout();
    const int a = int(sentence.indexOf(QStringLiteral("abc")));
    // 'c' is two places after 'a'; had the override been obeyed, 'c' would stand left of 'a'.
    const int c = a + 2;
    EXPECT_LT(line.cursorToX(a), line.cursorToX(c)) << "'a' stands left of 'c'";
    // The wrapped name also stays between "Device:" and "ok".
    EXPECT_LT(line.cursorToX(sentence.indexOf(u'D')), line.cursorToX(a));
    EXPECT_LT(line.cursorToX(c), line.cursorToX(sentence.indexOf(QStringLiteral("ok"))));
}

} // namespace

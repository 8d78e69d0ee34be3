/*
 * Tests HexadecimalTextField: the static parse and format, how typed or pasted text is normalised,
 * written through valueEdited or shown red, and how Return or leaving the field puts back the
 * canonical form of the last written value. Writes happen only when an edit yields a readable
 * text; a value set from outside, a changed maximum, Return, or a popup or window focus change
 * never write, while leaving the field by Tab or mouse writes a readable text not yet written. The
 * keystroke fixture builds a focused field and only then attaches the spy, so construction and
 * focusing count as no write. The last part checks the accessible description, which gains a
 * reason while the text is red.
 */
#include "fields/HexadecimalTextField.h"

#include "FieldTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Red: the field's text colour is not the one its palette would give it.
bool shownRed(const QLineEdit& field) {
    // Compares with the palette QApplication gives this widget, so any text colour the field sets
    // on its own palette counts as the red state.
    return field.palette().color(QPalette::Active, QPalette::Text) !=
           QApplication::palette(&field).color(QPalette::Active, QPalette::Text);
}

using Values = std::vector<std::uint32_t>;

// The uint32 first argument of each valueEdited, in emission order.
Values written(const QSignalSpy& spy) {
    return spiedValues<std::uint32_t>(spy);
}

// ---- what a text reads as -------------------------------------------------

struct ParseCase {
    const char16_t* text;
    int bitWidth;
    // nullopt means no extra maximum: the bit width alone sets the limit.
    std::optional<std::uint32_t> maximum;
    const char16_t* normalised; // the text the field shows once it is typed or pasted
    // nullopt when the text does not read; the field then stays red, writes nothing and keeps its
    // old value.
    std::optional<std::uint32_t> number;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.text).toStdString() << "\" in " << c.bitWidth << " bits";
}

// Shorthand for the tables below, so a missing number or maximum stays short.
constexpr auto none = std::nullopt;

class HexadecimalParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HexadecimalParseTest, ParsesAsAPureFunction) {
    const ParseCase& c = GetParam();
    // With no maximum the limit is largestValue of the width: "0xFF" reads 255 in 8 bits and
    // "0x10000" is refused in 16 bits.
    const std::uint32_t limit = c.maximum.value_or(HexadecimalTextField::largestValue(c.bitWidth));
    // parse needs no field, so the same table checks it and the field's own reading against each
    // other.
    EXPECT_EQ(HexadecimalTextField::parse(QString::fromUtf16(c.text), limit), c.number);
}

TEST_P(HexadecimalParseTest, PastedTextIsNormalisedWrittenOrShownRed) {
    const ParseCase& c = GetParam();
    // A start value that no case reads as, so that every write shows.
    HexadecimalTextField field(c.bitWidth, 0x5A);
    field.setMaximumValue(c.maximum);
    QSignalSpy spy(&field, &HexadecimalTextField::valueEdited);

    field.selectAll();
    // insert replaces the selection the way a paste does, so it goes through the field's edit
    // handling and normalisation.
    field.insert(QString::fromUtf16(c.text));

    EXPECT_EQ(field.text(), QString::fromUtf16(c.normalised));
    EXPECT_EQ(field.isInvalid(), !c.number.has_value());
    EXPECT_EQ(shownRed(field), !c.number.has_value());
    // Exactly one write for a readable text, none for an unreadable one.
    EXPECT_EQ(written(spy), c.number ? Values{*c.number} : Values{});
    // An unreadable text leaves the start value 0x5A in place.
    EXPECT_EQ(field.value(), c.number.value_or(0x5A));
}

// A leading "0x" or "0X" becomes "0x" with the rest upper-cased; any other text is upper-cased
// whole, so " 0x0a " shows as " 0X0A " yet still reads 10, as surrounding whitespace is allowed. A
// sign may follow the prefix ("0x+1F" is 31), "-0" reads 0 but "-1" does not, leading zeros are
// fine, and a blank inside, a second prefix or non-ASCII digits make the text unreadable.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexadecimalParseTest,
    ::testing::Values(
        ParseCase{u"", 8, 255, u"", none}, ParseCase{u"0x", 8, 255, u"0x", none},
        ParseCase{u"0X", 8, 255, u"0x", none}, ParseCase{u"+", 8, 255, u"+", none},
        ParseCase{u"-", 8, 255, u"-", none}, ParseCase{u"0x 1F", 8, 255, u"0x 1F", none},
        ParseCase{u"1G", 8, 255, u"1G", none}, ParseCase{u"ff", 8, 255, u"FF", 255},
        ParseCase{u"0X1f", 8, 255, u"0x1F", 31},
        // Not beginning with "0x", the whole text is upper-cased.
        ParseCase{u" 0x0a ", 8, 255, u" 0X0A ", 10},
        ParseCase{u"\t0x0a\n", 8, 255, u"\t0X0A\n", 10}, ParseCase{u"+1F", 8, 255, u"+1F", 31},
        ParseCase{u"-0", 8, 255, u"-0", 0}, ParseCase{u"-1", 8, 255, u"-1", none},
        ParseCase{u"0x+1F", 8, 255, u"0x+1F", 31}, ParseCase{u"0x0x1", 8, 255, u"0x0X1", none},
        ParseCase{u"0001F", 8, 255, u"0001F", 31}, ParseCase{u"0x100", 8, 255, u"0x100", none},
        ParseCase{u"1 F", 8, 255, u"1 F", none}, ParseCase{u"0xFF", 8, none, u"0xFF", 255},
        ParseCase{u"0x1F", 8, 0x1E, u"0x1F", none}, ParseCase{u"\u0661", 8, 255, u"\u0661", none},
        ParseCase{u"\uFF11", 8, 255, u"\uFF11", none}, ParseCase{u"100", 16, none, u"100", 256},
        ParseCase{u"FFFFFFFFFFFFFFFFF", 16, none, u"FFFFFFFFFFFFFFFFF", none},
        ParseCase{u"0xffff", 16, none, u"0xFFFF", 0xFFFF},
        ParseCase{u"0x10000", 16, none, u"0x10000", none}));

// format pads to a quarter of the bit width in upper-case digits after a lower-case "0x": 31 in 16
// bits gives "0x001F"; a new field shows its value formatted the same way.
TEST(HexadecimalTextFieldTest, FormatsPaddedToTheWidth) {
    EXPECT_EQ(HexadecimalTextField::format(1, 8), "0x01");
    EXPECT_EQ(HexadecimalTextField::format(255, 8), "0xFF");
    EXPECT_EQ(HexadecimalTextField::format(31, 16), "0x001F");
    EXPECT_EQ(HexadecimalTextField::format(0, 16), "0x0000");
    EXPECT_EQ(HexadecimalTextField::format(0xABCD, 16), "0xABCD");
    EXPECT_EQ(HexadecimalTextField(8, 1).text(), "0x01");
    EXPECT_EQ(HexadecimalTextField(16, 0).text(), "0x0000");
}

// ---- keystrokes -----------------------------------------------------------

// A field in a window of its own, with the focus and a spy on what it writes.
class HexadecimalKeystrokeTest : public ::testing::Test {
protected:
    // The spy is created last, so only edits made after setup are counted.
    void make(int bitWidth, std::uint32_t value, std::optional<std::uint32_t> maximum) {
        field = new HexadecimalTextField(bitWidth, value, &window);
        field->setMaximumValue(maximum);
        showAndFocus(window, field);
        spy.emplace(field, &HexadecimalTextField::valueEdited);
    }

    // Selecting all and backspacing is an edit that leaves empty text, which is red and writes
    // nothing.
    void clear() { clearField(field); }

    QWidget window;
    HexadecimalTextField* field = nullptr;
    std::optional<QSignalSpy> spy;
};

TEST_F(HexadecimalKeystrokeTest, EachReadableKeystrokeWritesAndReturnShowsTheCanonicalForm) {
    make(8, 1, 255);
    clear();
    EXPECT_TRUE(shownRed(*field));
    QTest::keyClick(field, Qt::Key_F);
    EXPECT_EQ(field->text(), "F");
    QTest::keyClick(field, Qt::Key_F);
    EXPECT_EQ(field->text(), "FF");
    EXPECT_FALSE(shownRed(*field));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "0xFF");
    // "F" wrote 15 and "FF" 255; Return only reformats, adding no write since the value is already
    // 255.
    EXPECT_EQ(written(*spy), (Values{15, 255}));
}

TEST_F(HexadecimalKeystrokeTest, ATooLargeNumberTurnsRedAndGivesWayToTheLastOne) {
    make(8, 1, 255);
    clear();
    // "0" reads 0, "0x" does not, "0x1" reads 1, "0x10" reads 16, and "0x100" is 256, above 255,
    // so red: three writes.
    QTest::keyClicks(field, "0x100");
    EXPECT_TRUE(shownRed(*field));
    EXPECT_EQ(written(*spy), (Values{0, 1, 16}));
    QTest::keyClick(field, Qt::Key_Return);
    // Return falls back to the last written value, 16, formatted for 8 bits.
    EXPECT_EQ(field->text(), "0x10");
    EXPECT_FALSE(shownRed(*field));

    spy->clear();
    clear();
    QTest::keyClicks(field, "0x100");
    EXPECT_EQ(written(*spy), (Values{0, 1, 16}));
    // A Tab focus loss commits like Return: same text, value 16, and no extra write.
    sendFocusOut(field, Qt::TabFocusReason);
    EXPECT_EQ(field->text(), "0x10");
    EXPECT_EQ(field->value(), 16u);
    EXPECT_EQ(written(*spy), (Values{0, 1, 16}));
}

TEST_F(HexadecimalKeystrokeTest, EveryReadableIntermediateTextWrites) {
    make(16, 0x5A, std::nullopt);
    clear();
    QTest::keyClicks(field, "12");
    // "1" writes 1 and "12" writes 0x12 = 18; while typing the text stays as typed, unpadded and
    // without a prefix.
    EXPECT_EQ(written(*spy), (Values{1, 18}));
    EXPECT_EQ(field->text(), "12");
}

TEST_F(HexadecimalKeystrokeTest, AnUnreadableTextChangesNothingAndReturnBringsBackTheValue) {
    make(8, 1, 255);
    field->selectAll();
    // With everything selected the keystroke replaces "0x01"; the field shows "Z", which is
    // unreadable, so no write.
    QTest::keyClick(field, Qt::Key_Z);
    EXPECT_EQ(field->text(), "Z");
    EXPECT_TRUE(shownRed(*field));
    QTest::keyClick(field, Qt::Key_Return);
    // Return gives back the formatted unchanged value 1.
    EXPECT_EQ(field->text(), "0x01");
    EXPECT_FALSE(shownRed(*field));
    EXPECT_TRUE(spy->isEmpty());
}

// Home then C gives "CAB"; the upper-casing rewrite keeps the cursor at 1, just after the typed C,
// so D lands there and makes "CDAB".
TEST_F(HexadecimalKeystrokeTest, UpperCasingKeepsTheCursorWhereTheUserTyped) {
    make(16, 0, std::nullopt);
    clear();
    QTest::keyClicks(field, "ab");
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_C);
    EXPECT_EQ(field->text(), "CAB");
    EXPECT_EQ(field->cursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_D);
    EXPECT_EQ(field->text(), "CDAB");
    // Every intermediate text reads, so there are four writes: 0xA, 0xAB, 0xCAB, 0xCDAB.
    EXPECT_EQ(written(*spy), (Values{0xA, 0xAB, 0xCAB, 0xCDAB}));
}

TEST_F(HexadecimalKeystrokeTest, AFocusLossToAPopupOrAnotherWindowIsNotLeavingTheField) {
    make(8, 1, 255);
    clear();
    QTest::keyClicks(field, "0x100");
    // Neither a popup nor another window counts as leaving the field, so the red "0x100" stays.
    sendFocusOut(field, Qt::PopupFocusReason);
    sendFocusOut(field, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(field->text(), "0x100");
    // A mouse focus loss does leave it, so the text falls back to "0x10".
    sendFocusOut(field, Qt::MouseFocusReason);
    EXPECT_EQ(field->text(), "0x10");
}

TEST_F(HexadecimalKeystrokeTest, ADeletedFocusedFieldCommitsNothing) {
    make(8, 2, 0x0F);
    clear();
    // With maximum 0x0F, "1" writes 1 and "1F" (31) goes red.
    QTest::keyClicks(field, "1F"); // 1, then red: above the maximum
    field->setMaximumValue(0xFF);  // readable now, but not yet written
    ASSERT_TRUE(field->hasFocus());
    // Deleting the focused field causes a focus loss; the test expects no commit of the now
    // readable 31, only the earlier 1.
    delete field;
    EXPECT_EQ(written(*spy), (Values{1}));
}

TEST_F(HexadecimalKeystrokeTest, FollowsAValueChangedElsewhereAlsoWhileFocused) {
    make(8, 5, 255);
    ASSERT_TRUE(field->hasFocus());
    clear();
    // "0" writes 0, "0x" is unreadable, "0x1" writes 1.
    QTest::keyClicks(field, "0x1");
    EXPECT_EQ(written(*spy), (Values{0, 1}));
    // The text already reads as the value: it stays as typed.
    field->setValue(1);
    EXPECT_EQ(field->text(), "0x1");
    // A different value replaces the typed text with its format even though the field keeps the
    // focus.
    field->setValue(7);
    EXPECT_EQ(field->text(), "0x07");
    EXPECT_EQ(field->value(), 7u);
    EXPECT_TRUE(field->hasFocus());
    // Reporting a value is not writing one.
    EXPECT_EQ(written(*spy), (Values{0, 1}));
}

TEST_F(HexadecimalKeystrokeTest, AValueChangedElsewhereReplacesARedText) {
    make(8, 5, 255);
    clear();
    // 0x1FF is 511, above 255, so the text is red.
    QTest::keyClicks(field, "0x1FF");
    EXPECT_TRUE(shownRed(*field));
    // An outside value replaces red text too and clears the red.
    field->setValue(0x20);
    EXPECT_EQ(field->text(), "0x20");
    EXPECT_FALSE(shownRed(*field));
}

TEST_F(HexadecimalKeystrokeTest, AGrowingMaximumRecoloursButOnlyTypingOrLeavingWrites) {
    make(16, 0x10, 255);
    clear();
    // In 16 bits with maximum 255, "1" writes 1, "10" writes 16 and "100" (256) goes red.
    QTest::keyClicks(field, "100");
    EXPECT_TRUE(shownRed(*field));
    EXPECT_EQ(written(*spy), (Values{1, 16}));

    // Raising the maximum makes "100" readable and no longer red, but the value stays 16 until
    // typing or leaving writes.
    field->setMaximumValue(0x1FF);
    EXPECT_FALSE(shownRed(*field));
    EXPECT_EQ(field->value(), 16u);
    QTest::keyClick(field, Qt::Key_Return);
    // Return reformats the text's own number as "0x0100" yet still writes nothing; the Tab focus
    // loss below writes the 256.
    EXPECT_EQ(field->text(), "0x0100");
    EXPECT_EQ(field->value(), 16u);
    sendFocusOut(field, Qt::TabFocusReason);
    EXPECT_EQ(field->text(), "0x0100");
    EXPECT_EQ(written(*spy), (Values{1, 16, 256}));

    // A shrinking maximum turns the text red again without touching the value.
    field->setMaximumValue(0xFF);
    EXPECT_TRUE(shownRed(*field));
    EXPECT_EQ(field->value(), 256u);
}

// ---- what a screen reader hears -------------------------------------------

TEST(HexadecimalTextFieldTest, WhileRedTheDescriptionSaysWhy) {
    struct Case {
        const char16_t* text;
        int bitWidth;
        std::optional<std::uint32_t> maximum;
        // The reason expected in the description, or empty when the text reads and shows no red.
        const char* why; // "" while the text reads
    };
    // A text with no digits, even " 0x ", is "No number entered.", and a minus with a non-zero
    // number is "Below zero."; the "Larger than" message names the limit in the field's format:
    // the maximum when set, else the width's largest value.
    const Case cases[] = {
        {u"", 8, 255, "No number entered."},
        {u" 0x ", 8, 255, "No number entered."},
        {u"1G", 8, 255, "Not a hexadecimal number."},
        {u"0x 1F", 8, 255, "Not a hexadecimal number."},
        {u"+", 8, 255, "Not a hexadecimal number."},
        {u"\u0661", 8, 255, "Not a hexadecimal number."},
        {u"-1", 8, 255, "Below zero."},
        {u"0x100", 8, 255, "Larger than 0xFF."},
        {u"0x1F", 8, 0x1E, "Larger than 0x1E."},
        {u"FFFFFFFFFFFFFFFFF", 16, none, "Larger than 0xFFFF."},
        {u"-0", 8, 255, ""},
        {u"0x1F", 8, 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        QWidget window;
        auto* field = new HexadecimalTextField(c.bitWidth, 1, &window);
        field->setMaximumValue(c.maximum);
        field->setTitle(QStringLiteral("Modbus TCP Unit ID"));
        field->selectAll();
        field->insert(QString::fromUtf16(c.text));
        // The expected description is the title alone while the text reads, or "Invalid: " plus
        // the reason plus the title while it is red.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(face, nullptr);
        const QString why = QString::fromUtf8(c.why);
        EXPECT_EQ(face->text(QAccessible::Description),
                  why.isEmpty()
                      ? QStringLiteral("Modbus TCP Unit ID")
                      : QStringLiteral("Invalid: ") + why + QStringLiteral(" Modbus TCP Unit ID"));
        EXPECT_EQ(shownRed(*field), !why.isEmpty());
        // Qt's "invalid" is "defunct" to a screen reader: the field lives on.
        EXPECT_FALSE(face->state().invalid);
    }
}

TEST_F(HexadecimalKeystrokeTest, TheDescriptionFollowsEveryKeystroke) {
    make(8, 0x10, 255);
    // The description is set directly here rather than through setTitle; the reason is still
    // prefixed to it.
    field->setAccessibleDescription(QStringLiteral("Unit"));
    const auto description = [this] {
        return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
    };
    clear();
    // Right after clearing, the empty text already carries its reason, before any keystroke.
    EXPECT_EQ(description(), "Invalid: No number entered. Unit");
    const struct {
        const char* keys;
        const char* description;
    } steps[] = {
        {"1", "Unit"},
        {"G", "Invalid: Not a hexadecimal number. Unit"},
        {"\b", "Unit"},
        {"00", "Invalid: Larger than 0xFF. Unit"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        // "\b" stands for one Backspace, which keyClicks would not send as a key.
        if (QByteArray(step.keys) == "\b") {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, step.keys);
        }
        // The steps build "1" (reads), "1G" (not hex), "1" again, then "100" (256, above 255).
        EXPECT_EQ(description(), QString::fromLatin1(step.description));
    }
    // Return falls back to the last written 16, the text reads again and the reason goes away.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(description(), "Unit");
}

} // namespace

/*
 * Tests QuantityField through a table of texts passed to its static parse with a maximum, then
 * through a field built at quantity 10 with maximum 125 in a shown window and driven by simulated
 * keys and focus events. The table fixes the accepted form: ASCII digits whose value runs from 1
 * up to the maximum, with leading zeros allowed. The widget tests check that valueEdited is
 * emitted only on a commit, by Return or by a focus loss that isn't to a popup. They also check
 * that refused text reverts to the held quantity, and that deleting a focused field emits nothing.
 */
#include "fields/QuantityField.h"

#include "FieldTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// One row of the parse table: the UTF-16 text, the maximum passed to parse, and the expected
// result, which is empty when the text is refused.
struct ParseCase {
    const char16_t* text;
    int maximum;
    std::optional<std::uint16_t> number;
};

// gtest calls this to name a failing row, for example "2001" up to 2000, instead of printing the
// struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.text).toStdString() << "\" up to " << c.maximum;
}

class QuantityParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(QuantityParseTest, TakesOnlyPlainDigitsInRange) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(QuantityField::parse(QString::fromUtf16(c.text), c.maximum), c.number);
}

// Shortens the refused rows below; it converts to an empty std::optional<std::uint16_t>.
constexpr auto none = std::nullopt;

// At maximum 2000, "2000" is the largest text accepted and "2001" is refused, while "0" is refused
// too, so the range starts at 1. "007" gives 7, so leading zeros pass. Signs, blanks, a point, a
// group separator, a hex prefix and a digit outside ASCII are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuantityParseTest,
    ::testing::Values(ParseCase{u"1", 2000, 1}, ParseCase{u"2000", 2000, 2000},
                      ParseCase{u"007", 2000, 7}, ParseCase{u"2001", 2000, none},
                      ParseCase{u"0", 2000, none}, ParseCase{u"", 2000, none},
                      ParseCase{u"abc", 2000, none}, ParseCase{u"1.5", 2000, none},
                      ParseCase{u"-3", 2000, none}, ParseCase{u"+3", 2000, none},
                      ParseCase{u"1,000", 2000, none}, ParseCase{u" 5", 2000, none},
                      ParseCase{u"0x10", 2000, none}, ParseCase{u"\u0663", 2000, none},
                      // Too long for any integer: refused, never wrapped.
                      ParseCase{u"18446744073709551617", 2000, none}));

class QuantityFieldTest : public ::testing::Test {
protected:
    // The field holds 10 with maximum 125, so 126 is the first number refused; showAndFocus makes
    // the key clicks below reach it.
    QuantityFieldTest() {
        field = new QuantityField(10, &window);
        field->setMaximum(125);
        showAndFocus(window, field);
    }

    // Clears first, so each typed text replaces whatever the field showed instead of adding to it.
    void type(const QString& text) {
        clearField(field);
        QTest::keyClicks(field, text);
    }

    QWidget window;
    QuantityField* field;
};

// Typing alone emits nothing. Return commits 42 once, and the text is rewritten without its
// leading zeros.
TEST_F(QuantityFieldTest, WritesOnlyOnReturnAndShowsThePlainNumber) {
    QSignalSpy edits(field, &QuantityField::valueEdited);
    type("0042");
    EXPECT_EQ(edits.count(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(spiedValues<std::uint16_t>(edits), std::vector<std::uint16_t>{42});
    EXPECT_EQ(field->value(), 42);
    EXPECT_EQ(field->text(), "42");
}

// Each text is either not a number or outside 1..125, so Return puts back "10" each time and no
// valueEdited is emitted for any of them.
TEST_F(QuantityFieldTest, RefusedTextIsDroppedForTheQuantityHeld) {
    QSignalSpy edits(field, &QuantityField::valueEdited);
    for (const char* text : {"abc", "0", "1.5", "", "-3", "126"}) {
        type(QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), "10") << text;
    }
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(field->value(), 10);
}

// The popup focus loss leaves "12" typed but uncommitted; only the later tab focus loss emits 12.
TEST_F(QuantityFieldTest, LeavingTheFieldCommitsButAPopupDoesNot) {
    QSignalSpy edits(field, &QuantityField::valueEdited);
    type("12");
    sendFocusOut(field, Qt::PopupFocusReason);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(field->text(), "12");
    sendFocusOut(field, Qt::TabFocusReason);
    EXPECT_EQ(spiedValues<std::uint16_t>(edits), std::vector<std::uint16_t>{12});
}

// setValue rewrites a text that reads as another number ("10" becomes "123") but keeps "0007",
// since that already parses to 7.
TEST_F(QuantityFieldTest, FollowsAQuantityChangedElsewhere) {
    field->setValue(123);
    EXPECT_EQ(field->text(), "123");
    // A text that already reads as the number is left as typed.
    type("0007");
    field->setValue(7);
    EXPECT_EQ(field->text(), "0007");
}

// The field is deleted while it has the focus, and the typed "99" must not reach valueEdited on
// the way out.
TEST_F(QuantityFieldTest, ADeletedFocusedFieldCommitsNothing) {
    QSignalSpy edits(field, &QuantityField::valueEdited);
    type("99");
    ASSERT_TRUE(field->hasFocus());
    delete field;
    EXPECT_EQ(edits.count(), 0);
}

} // namespace

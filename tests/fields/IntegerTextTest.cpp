/*
 * Tests IntegerText's integer readers on table rows: parseUnsigned reads unsigned digits in a
 * given base up to an inclusive maximum, parseUnsignedWithSign also takes one leading sign, and
 * parseSigned reads decimal digits with a sign within an inclusive range. Whitespace, separators,
 * decimal points, non-ASCII digits and numbers past the limit are refused rather than trimmed or
 * wrapped round. Each unsigned row checks both unsigned readers on the same text, so the row shows
 * exactly where the sign makes a difference.
 */
#include "fields/IntegerText.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>

namespace {

struct UnsignedCase {
    const char16_t* text;
    int base;
    // Inclusive: "65535" reads with a maximum of 65535, "65536" does not.
    std::uint64_t maximum;
    std::optional<std::uint64_t> plain;    // parseUnsigned
    std::optional<std::uint64_t> withSign; // parseUnsignedWithSign
};

void PrintTo(const UnsignedCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.text).toStdString() << "\" base " << c.base << " max "
         << c.maximum;
}

constexpr auto none = std::nullopt;

class IntegerTextUnsignedTest : public ::testing::TestWithParam<UnsignedCase> {};

// Feeding one text to both readers makes each row a comparison: they differ only on texts that
// begin with a sign.
TEST_P(IntegerTextUnsignedTest, ReadsOnlyAsciiDigitsWithinTheLimit) {
    const UnsignedCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(IntegerText::parseUnsigned(text, c.base, c.maximum), c.plain);
    EXPECT_EQ(IntegerText::parseUnsignedWithSign(text, c.base, c.maximum), c.withSign);
}

// Leading zeros never make a text too long: 29 characters reading 1 are accepted, while one past
// UINT64_MAX is refused. With a sign, "+5" reads 5 and "-0" or "-000" read 0, but "-5" is refused,
// and so are a lone or doubled sign. Letters read in either case in base 16, yet a "0x" prefix is
// refused, and "a" in base 10 is not a digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextUnsignedTest,
    ::testing::Values(
        UnsignedCase{u"", 10, 65535, none, none}, UnsignedCase{u"502", 10, 65535, 502, 502},
        UnsignedCase{u"0080", 10, 65535, 80, 80}, UnsignedCase{u"65535", 10, 65535, 65535, 65535},
        UnsignedCase{u"65536", 10, 65535, none, none},
        // Longer than any integer type: refused, not wrapped round.
        UnsignedCase{u"99999999999999999999999", 10, UINT64_MAX, none, none},
        UnsignedCase{u"18446744073709551615", 10, UINT64_MAX, UINT64_MAX, UINT64_MAX},
        UnsignedCase{u"18446744073709551616", 10, UINT64_MAX, none, none},
        UnsignedCase{u"00000000000000000000000000001", 10, 1, 1, 1},
        UnsignedCase{u" 502", 10, 65535, none, none}, UnsignedCase{u"502 ", 10, 65535, none, none},
        UnsignedCase{u"5 02", 10, 65535, none, none}, UnsignedCase{u"5,02", 10, 65535, none, none},
        UnsignedCase{u"5.0", 10, 65535, none, none},
        // Arabic-Indic and full-width digits, which QChar::isDigit accepts.
        UnsignedCase{u"\u0665\u0660\u0662", 10, 65535, none, none},
        UnsignedCase{u"\uFF15\uFF10\uFF12", 10, 65535, none, none},
        UnsignedCase{u"+5", 10, 65535, none, 5}, UnsignedCase{u"-5", 10, 65535, none, none},
        UnsignedCase{u"-0", 10, 65535, none, 0}, UnsignedCase{u"-000", 16, 255, none, 0},
        UnsignedCase{u"+", 10, 65535, none, none}, UnsignedCase{u"-", 10, 65535, none, none},
        UnsignedCase{u"+-1", 10, 65535, none, none}, UnsignedCase{u"++1", 10, 65535, none, none},
        UnsignedCase{u"ff", 16, 255, 255, 255}, UnsignedCase{u"Ff", 16, 255, 255, 255},
        UnsignedCase{u"100", 16, 255, none, none}, UnsignedCase{u"1g", 16, 255, none, none},
        UnsignedCase{u"a", 10, 65535, none, none}, UnsignedCase{u"0x1", 16, 255, none, none},
        // A single digit above the limit.
        UnsignedCase{u"7", 10, 5, none, none}));

struct SignedCase {
    const char16_t* text;
    std::int64_t minimum;
    // minimum and maximum are both inclusive: "255" reads in 0..255, "256" does not.
    std::int64_t maximum;
    std::optional<std::int64_t> expected;
};

void PrintTo(const SignedCase& c, std::ostream* out) {
    *out << '"' << QString::fromUtf16(c.text).toStdString() << "\" in " << c.minimum << ".."
         << c.maximum;
}

class IntegerTextSignedTest : public ::testing::TestWithParam<SignedCase> {};

// parseSigned has no base argument; every row is decimal.
TEST_P(IntegerTextSignedTest, ReadsASignAndDecimalDigitsWithinTheRange) {
    const SignedCase& c = GetParam();
    EXPECT_EQ(IntegerText::parseSigned(QString::fromUtf16(c.text), c.minimum, c.maximum),
              c.expected);
}

// The bounds of int64 are exact: "9223372036854775807" and "-9223372036854775808" read, one beyond
// either is refused, so a negative number whose magnitude exceeds INT64_MAX still reads. "-0"
// reads 0 even in 0..255, and a range that leaves out zero refuses "0" along with numbers of the
// wrong sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextSignedTest,
    ::testing::Values(SignedCase{u"1500", INT64_MIN, INT64_MAX, 1500},
                      SignedCase{u"-5", INT64_MIN, INT64_MAX, -5},
                      SignedCase{u"+5", INT64_MIN, INT64_MAX, 5},
                      SignedCase{u"-0", INT64_MIN, INT64_MAX, 0},
                      SignedCase{u"9223372036854775807", INT64_MIN, INT64_MAX, INT64_MAX},
                      SignedCase{u"9223372036854775808", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"-9223372036854775808", INT64_MIN, INT64_MAX, INT64_MIN},
                      SignedCase{u"-9223372036854775809", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"-", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"five", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"1 500", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"1,500", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"1.5", INT64_MIN, INT64_MAX, none},
                      SignedCase{u"\u0661", INT64_MIN, INT64_MAX, none},
                      // Function codes: 0 to 255.
                      SignedCase{u"255", 0, 255, 255}, SignedCase{u"256", 0, 255, none},
                      SignedCase{u"-1", 0, 255, none}, SignedCase{u"-0", 0, 255, 0},
                      // A range above zero refuses zero and negatives.
                      SignedCase{u"0", 1, 10, none}, SignedCase{u"-3", 1, 10, none},
                      // A range below zero refuses zero and positives.
                      SignedCase{u"-3", -10, -1, -3}, SignedCase{u"0", -10, -1, none},
                      SignedCase{u"3", -10, -1, none}));

} // namespace

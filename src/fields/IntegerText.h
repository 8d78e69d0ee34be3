#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

// Strict readers for whole numbers that the user types. Only ASCII digits
// count: no blanks, no grouping separators, no base prefix, no Arabic-Indic or
// full-width digits (QChar::isDigit takes those, QString::toUInt skips blanks
// and takes a second "0x"). Limits are checked digit by digit, so a long text
// cannot wrap round to a small number.
class IntegerText {
public:
    // One or more digits of `base` (2 to 16; letters in either case) and
    // nothing else, read as a number of at most `maximum`.
    static std::optional<std::uint64_t> parseUnsigned(QStringView text, int base,
                                                      std::uint64_t maximum);

    // parseUnsigned after an optional single "+" or "-". A minus leaves only
    // zero readable ("-0" reads as 0), as an unsigned type reads it.
    static std::optional<std::uint64_t> parseUnsignedWithSign(QStringView text, int base,
                                                              std::uint64_t maximum);

    // An optional single "+" or "-", then decimal digits; the number must lie
    // within `minimum` to `maximum`.
    static std::optional<std::int64_t> parseSigned(QStringView text, std::int64_t minimum,
                                                   std::int64_t maximum);
};

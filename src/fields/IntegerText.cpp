/*
 * Reads typed whole numbers one digit at a time and checks the limit before each step, so a number
 * that would overflow is refused instead of wrapping. The sign-aware readers split off one sign
 * with takeSign, then give the digits to parseUnsigned with a limit derived from their range.
 */
#include "fields/IntegerText.h"

namespace {

// The value of `c` as a digit of `base`, or -1.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') {
        digit = u - u'0';
    } else if (u >= u'a' && u <= u'z') {
        digit = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'Z') {
        digit = u - u'A' + 10;
    }
    // A character beyond the base gives a value at or above `base` and is refused: 'g' gives 16 in
    // base 16, '9' gives 9 in base 8.
    return digit < base ? digit : -1;
}

// Splits off a leading "+" or "-"; true for a minus.
bool takeSign(QStringView& text) {
    if (text.startsWith(u'-')) {
        text = text.mid(1);
        return true;
    }
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    }
    return false;
}

} // namespace

std::optional<std::uint64_t> IntegerText::parseUnsigned(QStringView text, int base,
                                                        std::uint64_t maximum) {
    if (text.isEmpty() || base < 2 || base > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        const auto d = static_cast<std::uint64_t>(digit);
        // value * base + d must stay at or below maximum.
        if (d > maximum || value > (maximum - d) / static_cast<std::uint64_t>(base)) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + d;
    }
    return value;
}

std::optional<std::uint64_t> IntegerText::parseUnsignedWithSign(QStringView text, int base,
                                                                std::uint64_t maximum) {
    const bool negative = takeSign(text);
    const auto value = parseUnsigned(text, base, maximum);
    // "-0" and "-000" read as 0, while "-5" is refused even though the digits 5 read.
    if (negative && value.has_value() && *value != 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> IntegerText::parseSigned(QStringView text, std::int64_t minimum,
                                                     std::int64_t maximum) {
    if (minimum > maximum) {
        return std::nullopt;
    }
    const bool negative = takeSign(text);
    std::optional<std::int64_t> value;
    if (negative) {
        // The magnitude of the minimum, computed without overflowing at INT64_MIN.
        const std::uint64_t limit =
            minimum < 0 ? static_cast<std::uint64_t>(-(minimum + 1)) + 1 : 0;
        if (const auto magnitude = parseUnsigned(text, 10, limit)) {
            // With minimum INT64_MIN the limit is 2^63, and a magnitude of 2^63 becomes
            // -(2^63-1)-1 = INT64_MIN without negating a value that is out of range.
            value = *magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1;
        }
    } else {
        // A negative maximum leaves only 0 readable here, and the range check below then refuses
        // it.
        const std::uint64_t limit = maximum < 0 ? 0 : static_cast<std::uint64_t>(maximum);
        if (const auto magnitude = parseUnsigned(text, 10, limit)) {
            value = static_cast<std::int64_t>(*magnitude);
        }
    }
    // Catches what the limits above cannot express. For example, with a minimum of 5, "3" and "-0"
    // read but fall below the minimum.
    if (!value || *value < minimum || *value > maximum) {
        return std::nullopt;
    }
    return value;
}

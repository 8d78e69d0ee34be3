/*
 * Decodes bytes as UTF-8 one sequence at a time, copying each valid sequence as it is and emitting
 * one replacement character for each invalid lead byte or broken sequence.
 */
#include "engine/LossyUtf8Decoder.h"

namespace {

constexpr const char* replacementCharacter = "\xEF\xBF\xBD";

} // namespace

std::string decodeUtf8Lossy(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Valid input gives output of exactly the same length; replacements can only make it longer.
    text.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Continuation bytes needed and the allowed range of the first one, which
        // rules out overlong forms, surrogates and code points above U+10FFFF.
        std::size_t needed = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead == 0xE0) {
            needed = 2;
            low = 0xA0;
        } else if (lead == 0xED) {
            needed = 2;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            needed = 2;
        } else if (lead == 0xF0) {
            needed = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            needed = 3;
        } else if (lead == 0xF4) {
            needed = 3;
            high = 0x8F;
        } else {
            text += replacementCharacter;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        std::size_t seen = 0;
        while (seen < needed && end < n) {
            const std::uint8_t c = bytes[end];
            // Only the first continuation byte has the narrowed range; every later one is always
            // 0x80 to 0xBF.
            const std::uint8_t lo = seen == 0 ? low : std::uint8_t{0x80};
            const std::uint8_t hi = seen == 0 ? high : std::uint8_t{0xBF};
            if (c < lo || c > hi)
                break;
            ++end;
            ++seen;
        }
        if (seen == needed)
            text.append(reinterpret_cast<const char*>(bytes.data() + i), end - i);
        else
            text += replacementCharacter;
        // On a break, end points at the offending byte, which is not consumed but decoded afresh:
        // E2 82 41 gives one replacement for E2 82 and then the letter A.
        i = end;
    }
    return text;
}

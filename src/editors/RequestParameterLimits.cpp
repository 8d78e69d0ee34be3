/*
 * Computes each bound in 32-bit arithmetic and narrows the result back to the field's type.
 */
#include "editors/RequestParameterLimits.h"

#include <algorithm>

int RequestParameterLimits::maxQuantity(std::uint16_t start, int maximum) {
    // For example start 65500 with maximum 125: 65536 - 65500 = 36, so 36.
    return static_cast<int>(std::min<std::uint32_t>(addressCount - start, maximum));
}

std::uint16_t RequestParameterLimits::maxStartAddress(std::uint16_t quantity) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(addressCount - quantity, 0xFFFF));
}

std::optional<std::uint16_t>
RequestParameterLimits::clampQuantity(std::uint16_t start, std::uint16_t quantity, int maximum) {
    const int limit = maxQuantity(start, maximum);
    if (quantity > limit) {
        // For example start 65500, quantity 100, maximum 125 returns 36.
        return static_cast<std::uint16_t>(limit);
    }
    return std::nullopt;
}

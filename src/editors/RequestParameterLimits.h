#pragma once

#include <cstdint>
#include <optional>

// The limits the Request form keeps on a start address and a quantity: the
// quantity lies in 1 to the smaller of (65536 - start) and the function's
// per-request maximum, and the start in 0 to (65536 - quantity), so the last
// item addressed never passes 0xFFFF. Worked out in 32 bits: the sums must
// not wrap at 16.
class RequestParameterLimits {
public:
    static constexpr std::uint32_t addressCount = 65536;

    // Per-request maxima of the function codes.
    static constexpr int maxReadCoilsPerRequest = 2000;      // 1
    static constexpr int maxDiscreteInputsPerRequest = 2000; // 2
    static constexpr int maxReadRegistersPerRequest = 125;   // 3, 4
    static constexpr int maxWriteCoilsPerRequest = 1968;     // 15
    static constexpr int maxWriteRegistersPerRequest = 123;  // 16

    // The largest quantity the field takes at `start`.
    static int maxQuantity(std::uint16_t start, int maximum);

    // The largest start address for `quantity`. A quantity of 0, which only a
    // store edited by hand holds, gives 65535 rather than wrapping to 0 (which
    // would refuse every start address).
    static std::uint16_t maxStartAddress(std::uint16_t quantity);

    // The quantity to store after the start or the quantity changed: the
    // limit when `quantity` is above it, else none (nothing to change).
    static std::optional<std::uint16_t> clampQuantity(std::uint16_t start, std::uint16_t quantity,
                                                      int maximum);
};

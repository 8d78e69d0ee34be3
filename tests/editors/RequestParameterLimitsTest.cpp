/*
 * Checks the plain arithmetic of RequestParameterLimits with table-driven gtest suites.
 * maxQuantity caps a quantity by what is left of the 65536 addresses after the start, and
 * maxStartAddress gives the highest start that still fits a quantity. clampQuantity lowers a
 * quantity only when it is above its cap. No widgets or store are involved, so these cases fix the
 * numbers that the form tests rely on.
 */
#include "editors/RequestParameterLimits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using Limits = RequestParameterLimits;

struct QuantityCase {
    std::uint16_t start;
    int maximum;
    int expected;
};

class MaxQuantityTest : public ::testing::TestWithParam<QuantityCase> {};

// Expected is the smaller of 65536 - start and the maximum: 65536 - 65000 = 536 is below 2000, and
// 65536 - 0xFF90 = 112 is below both 125 and 123.
TEST_P(MaxQuantityTest, IsTheSmallerOfWhatIsLeftAndTheMaximum) {
    const QuantityCase& c = GetParam();
    EXPECT_EQ(Limits::maxQuantity(c.start, c.maximum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxQuantityTest,
                         ::testing::Values(QuantityCase{0, 2000, 2000},
                                           QuantityCase{65000, 2000, 536},
                                           QuantityCase{0xFF90, 125, 112},
                                           QuantityCase{0xFF90, 123, 112},
                                           QuantityCase{0, 1968, 1968},
                                           // The last address still leaves one item.
                                           QuantityCase{0xFFFF, 2000, 1}));

// The highest start is 65536 - quantity: 65536 - 2000 = 63536 = 0xF830, and a quantity of 0xFFFF
// leaves only starts 0 and 1.
TEST(MaxStartAddressTest, LeavesTheLastItemAtTheEndOfTheAddressSpace) {
    EXPECT_EQ(Limits::maxStartAddress(1), 0xFFFF);
    EXPECT_EQ(Limits::maxStartAddress(2000), 0xF830);
    EXPECT_EQ(Limits::maxStartAddress(0xFFFF), 1);
}

TEST(MaxStartAddressTest, AQuantityOfZeroNeitherWrapsNorRefusesEveryStart) {
    // 65536 - 0 in 16 bits would be 0, which turns every start but 0 red.
    EXPECT_EQ(Limits::maxStartAddress(0), 0xFFFF);
}

struct ClampCase {
    std::uint16_t start;
    std::uint16_t quantity;
    int maximum;
    std::optional<std::uint16_t> expected;
};

class ClampQuantityTest : public ::testing::TestWithParam<ClampCase> {};

// An empty optional means the quantity stays as it is, so a quantity at or below its cap,
// including 0, is never raised or rewritten.
TEST_P(ClampQuantityTest, LowersOnlyAQuantityAboveItsLimit) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(Limits::clampQuantity(c.start, c.quantity, c.maximum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClampQuantityTest,
    ::testing::Values(ClampCase{0, 2000, 2000, std::nullopt}, // at the maximum: kept
                      ClampCase{0, 2000, 1968, 1968},         // code 1 to 15
                      ClampCase{0, 125, 123, 123},            // code 4 to 16
                      ClampCase{65000, 600, 2000, 536},       // past the end of the addresses
                      ClampCase{0, 1, 123, std::nullopt}, ClampCase{0, 0, 123, std::nullopt}));

} // namespace

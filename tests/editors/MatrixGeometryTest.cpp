/*
 * Checks two sizing rules of a cell grid. gridHeight turns a count of cells into a height capped
 * at its last argument (300 here). visibleCount limits a wanted count of cells by the grid's
 * capacity and by the addresses left before the end.
 */
#include "editors/MatrixGeometry.h"

#include <gtest/gtest.h>

namespace {

// One gridHeight case. The expected heights imply rows of cellHeight with 12 between rows: ten
// cells over 8 columns make 2 rows, 2*30+12 = 72. 984 cells make 123 rows, far past the cap of
// 300.
struct HeightCase {
    const char* name;
    int visibleCount;
    int columnCount;
    int cellHeight;
    int expected;
};

// Prints each case under its label in gtest's output instead of as raw bytes.
void PrintTo(const HeightCase& c, std::ostream* out) {
    *out << c.name;
}

class GridHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(GridHeightTest, FollowsTheRowsUpToTheMaximum) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(MatrixGeometry::gridHeight(c.visibleCount, c.columnCount, c.cellHeight, 300),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridHeightTest,
                         ::testing::Values(HeightCase{"no cells", 0, 8, 30, 0},
                                           HeightCase{"not yet measured", 10, 8, 0, 300},
                                           // Two rows and the spacing between them.
                                           HeightCase{"ten cells of 30", 10, 8, 30, 72},
                                           HeightCase{"one full row", 8, 8, 30, 30},
                                           HeightCase{"nine hundred and eighty-four cells", 984, 8,
                                                      30, 300},
                                           // Taken as one column: three rows.
                                           HeightCase{"no columns", 3, 0, 30, 114}));

TEST(VisibleCountTest, IsTheWantedCountUpToTheGridsCapacity) {
    // Capacity is the product of the last two arguments: 8*123 = 984 caps the wanted 1968, while
    // 8*16 = 128 leaves the wanted 123 alone.
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0, 3, 8, 123), 3);
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0, 1968, 8, 123), 984);
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0, 123, 8, 16), 123);
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0, 0, 8, 16), 0);
}

TEST(VisibleCountTest, ShowsNoCellPastTheLastAddress) {
    // A start near the end with a large count, from a store edited by hand.
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0xFFFF, 100, 8, 16), 1);
    // From 0xFFF0 only 16 addresses remain below 65536, so 16 of the 123 wanted are shown.
    EXPECT_EQ(MatrixGeometry::visibleCount(65536, 0xFFF0, 123, 8, 16), 16);
}

} // namespace

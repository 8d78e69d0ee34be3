/*
 * Works out the sizes of a value matrix: how many cells it shows, how high its scroll area is and
 * how wide its grid is. Each function clamps negative inputs, so a bad count yields zero cells
 * rather than a negative size.
 */
#include "editors/MatrixGeometry.h"

#include <algorithm>

int MatrixGeometry::visibleCount(int length, int startingLabel, int wanted, int columnCount,
                                 int maxRows) {
    // The arithmetic is done in long long so that large counts cannot overflow int. Example:
    // length 10, start 8, wanted 5, with 8 columns and 1 row, gives min(2, 5, 8) = 2 cells.
    const long long capacity =
        static_cast<long long>(std::max(columnCount, 0)) * std::max(maxRows, 0);
    const long long count = std::min(
        {static_cast<long long>(length) - startingLabel, static_cast<long long>(wanted), capacity});
    return static_cast<int>(std::max(count, 0LL));
}

int MatrixGeometry::gridHeight(int visibleCount, int columnCount, int cellHeight, int maxHeight) {
    const int columns = std::max(columnCount, 1);
    // Rounds up. For example, 9 cells in 8 columns take 2 rows, which with a 30-pixel cell gives
    // 2*30 + 1*12 = 72.
    const int rows = (std::max(visibleCount, 0) + columns - 1) / columns;
    if (rows == 0) {
        return 0;
    }
    if (cellHeight <= 0) {
        return maxHeight;
    }
    const long long height =
        static_cast<long long>(rows) * cellHeight + static_cast<long long>(rows - 1) * rowSpacing;
    return static_cast<int>(std::min<long long>(height, maxHeight));
}

int MatrixGeometry::gridWidth(const MatrixLayout& layout) {
    return std::max(layout.columnCount, 1) * (layout.columnWidth + layout.columnSpacing);
}

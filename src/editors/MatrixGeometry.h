#pragma once

#include <functional>

// The layout both value matrices of the Request form share: a grid of
// labelled cells, one per item from the start address on, in a scroll area
// that is as high as its rows up to a maximum.
struct MatrixLayout {
    int columnCount = 8;
    int columnWidth = 40;  // exact for toggles, the least for value fields
    int columnSpacing = 8; // after each column
    int maxRows = 1;       // the most rows the grid holds
    int maxHeight = 300;   // the most the scroll area may be high
};

// The items a matrix edits, indexed by absolute address: element k is the
// item at address k. A matrix reads and writes one element at a time.
template <class T> struct MatrixBinding {
    std::function<T(int element)> value;
    std::function<void(int element, T value)> setValue;
    int length = 0;
};

class MatrixGeometry {
public:
    static constexpr int rowSpacing = 12;
    static constexpr int labelSpacing = 4; // between a cell's address and its control

    // The cells shown: the wanted count, at most the grid's capacity, and no
    // cell for an address past the end of the values (a start address near
    // the end that only a store edited by hand can pair with a large count).
    static int visibleCount(int length, int startingLabel, int wanted, int columnCount,
                            int maxRows);

    // The scroll area's height: 0 without rows; the maximum until a cell has
    // been measured (cellHeight 0); else the rows with the spacing between
    // them, up to the maximum. Fewer than 1 column count as 1.
    static int gridHeight(int visibleCount, int columnCount, int cellHeight, int maxHeight);

    // The width of the columns with the spacing after each.
    static int gridWidth(const MatrixLayout& layout);
};

// A table view drawn as a plain grid of cells for the value grids and
// matrices: no headers, grid lines, frame, selection or editors; fixed section
// sizes that the owner sets; scrolling by pixels; the window's own background;
// one Tab stop, with the arrow keys going from cell to cell.
// A delegate draws the cells, so no widget exists per cell. Screen readers
// get a list of the cells that hold a value (CellGridAccessible).
#pragma once

class QTableView;

class CellGridTable {
public:
    static void configure(QTableView* view);
};

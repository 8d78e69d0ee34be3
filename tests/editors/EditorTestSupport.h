#pragma once

// Helpers for the editor widget tests: those of the field tests, and clicks
// on the cells of a coil matrix.

#include "editors/ToggleMatrixView.h"
#include "fields/FieldTestSupport.h"

#include <QTest>

// Clicks a cell of the coil matrix, as a user ticks or unticks it.
inline void clickCell(ToggleMatrixView* matrix, int cell) {
    const int columns = matrix->matrixLayout().columnCount;
    const QModelIndex index = matrix->model()->index(cell / columns, cell % columns);
    matrix->scrollTo(index);
    QTest::mouseClick(matrix->viewport(), Qt::LeftButton, {},
                      matrix->cellArea(matrix->visualRect(index)).center());
}

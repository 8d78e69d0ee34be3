#pragma once

#include "editors/MatrixGeometry.h"

#include <QScrollArea>

#include <cstdint>
#include <vector>

class HexadecimalTextField;
class QGridLayout;
class QLabel;

// The register matrix: one hexadecimal field per register from the start
// address on, each under its address, in a grid of flexible columns that
// scrolls beyond its maximum height. A field writes its one element of the
// bound values at every readable keystroke. Cells are widgets (at most
// columns x rows of them, 128 for the Request form) kept across changes of
// the start address, which re-bind them to their new addresses and values.
class ValueMatrixView final : public QScrollArea {
    Q_OBJECT
public:
    ValueMatrixView(MatrixBinding<std::uint16_t> values, const MatrixLayout& layout,
                    QWidget* parent = nullptr);

    void setStartingLabel(std::uint16_t startingLabel);
    void setValueCount(int valueCount);
    std::uint16_t startingLabel() const { return m_startingLabel; }
    int valueCount() const { return m_valueCount; }
    // The bound values changed elsewhere: every field shows its element again.
    void valuesChanged();

    int visibleCount() const { return static_cast<int>(m_cells.size()); }
    int gridHeight() const;
    int gridCellHeight() const { return m_gridCellHeight; }
    HexadecimalTextField* field(int cell) const { return m_cells.at(cell).field; }
    QLabel* label(int cell) const { return m_cells.at(cell).label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Cell {
        QWidget* widget;
        QLabel* label;
        HexadecimalTextField* field;
    };

    void updateCells();
    void addCell();
    void bindCell(int cell);
    void measureCells();
    // The height of all rows, measured.
    int contentHeight() const;

    MatrixBinding<std::uint16_t> m_values;
    MatrixLayout m_layout;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    std::vector<Cell> m_cells;
    std::uint16_t m_startingLabel = 0;
    int m_valueCount = 0;
    int m_gridCellHeight = 0;
};

#pragma once

#include "editors/MatrixGeometry.h"

#include <QTableView>

#include <cstdint>

class ToggleMatrixModel;

// The coil matrix: one check box per coil from the start address on, each
// under its address, in a grid of fixed columns that scrolls beyond its
// maximum height. A table with a painting delegate, so no widget exists per
// cell and only the visible rows are drawn, also for nearly a thousand cells.
// A click on a cell or Space on the current cell toggles it, which writes
// that one element of the bound values.
class ToggleMatrixView final : public QTableView {
    Q_OBJECT
public:
    ToggleMatrixView(MatrixBinding<bool> values, const MatrixLayout& layout,
                     QWidget* parent = nullptr);

    // The address of the first cell, and the number of cells wanted.
    void setStartingLabel(std::uint16_t startingLabel);
    void setToggleCount(int toggleCount);
    std::uint16_t startingLabel() const { return m_startingLabel; }
    int toggleCount() const { return m_toggleCount; }
    // The bound values changed elsewhere.
    void valuesChanged();

    int visibleCount() const;
    // The height of the scroll area (MatrixGeometry::gridHeight).
    int gridHeight() const;
    // The measured height of a cell; 0 until measured.
    int gridCellHeight() const { return m_gridCellHeight; }
    const MatrixLayout& matrixLayout() const { return m_layout; }
    ToggleMatrixModel* matrixModel() const { return m_model; }

    // The part of a cell's item rectangle that the cell draws in (the rest is
    // the spacing after it).
    QRect cellArea(const QRect& itemRect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void measureCells();
    void updateCells();
    void updateRowHeights();

    MatrixLayout m_layout;
    ToggleMatrixModel* m_model;
    std::uint16_t m_startingLabel = 0;
    int m_toggleCount = 0;
    int m_gridCellHeight = 0;
};

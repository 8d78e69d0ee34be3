#pragma once

#include "editors/MatrixGeometry.h"

#include <QAbstractTableModel>

#include <cstdint>

// The cells of the coil matrix as a table model: cell i sits at row
// i / columns, column i % columns, shows the address start + i and edits
// element start + i of the bound values; its accessible text adds the state
// ("0x0100 on"). Cells are computed on each read, so
// a new start address re-binds every cell at once. Cells past the last
// (in the last row) are empty and take nothing.
class ToggleMatrixModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cell's address as the matrix shows it ("0x0100").
    static constexpr int AddressRole = Qt::UserRole + 1;

    ToggleMatrixModel(MatrixBinding<bool> values, int columnCount, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The number of cells and the address of the first.
    void setCells(std::uint16_t startingLabel, int count);
    std::uint16_t startingLabel() const { return m_startingLabel; }
    int cellCount() const { return m_count; }
    // The number of bound values (the addresses there are).
    int valueLength() const { return m_values.length; }

    // The cell's number, or -1 for an empty cell.
    int cellAt(const QModelIndex& index) const;
    // The bound values changed elsewhere: every cell is read again.
    void valuesChanged();

    static QString addressText(int address);

private:
    MatrixBinding<bool> m_values;
    int m_columns;
    std::uint16_t m_startingLabel = 0;
    int m_count = 0;
};

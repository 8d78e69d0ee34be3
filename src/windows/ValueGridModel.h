// A flat list of values laid out row by row in a fixed number of columns, as
// a table model. Cells past the end of the list (in the last row) are empty.
// Element i sits at row i / columns, column i % columns; its address is the
// start address plus i, counted without wrapping at 16 bits.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>

class ValueGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The cell's Modbus address as text ("0x0010").
    static constexpr int AddressRole = Qt::UserRole + 1;
    // The cell's value: a bool for bits, an unsigned 16-bit value for registers.
    static constexpr int ValueRole = Qt::UserRole + 2;

    explicit ValueGridModel(int columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int valueCount() const { return m_count; }
    // The element's index for a cell, or -1 for an empty cell.
    int elementAt(const QModelIndex& index) const;
    // "0x%04X" of the start address plus the element's index.
    QString addressText(int element) const;

    static QString hex4(int value);

protected:
    // Subclasses call this around replacing their values.
    void resetValues(std::uint16_t startAddress, int count, const std::function<void()>& replace);

private:
    int m_columns;
    std::uint16_t m_startAddress = 0;
    int m_count = 0;
};

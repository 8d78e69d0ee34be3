/*
 * Lays a count of values out in rows of a fixed column count. elementAt is the one translation
 * from cell to element that subclasses rely on in data(), and resetValues wraps a subclass's swap
 * of its values in a model reset.
 */
#include "windows/ValueGridModel.h"

ValueGridModel::ValueGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::max(columns, 0)) {}

int ValueGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_columns == 0) {
        return 0;
    }
    // Ceiling division: 10 values in 4 columns give (10 + 3) / 4 = 3 rows, and the last row holds
    // 2 values.
    return (m_count + m_columns - 1) / m_columns;
}

int ValueGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

Qt::ItemFlags ValueGridModel::flags(const QModelIndex& index) const {
    return elementAt(index) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ValueGridModel::elementAt(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= m_columns) {
        return -1;
    }
    const int element = index.row() * m_columns + index.column();
    // With 4 columns and 10 values, row 2, column 3 is element 11, which is past the end, so the
    // cell is empty.
    return element < m_count ? element : -1;
}

QString ValueGridModel::addressText(int element) const {
    // The sum is taken as an int, so start address 0xFFFF with element 1 gives "0x10000".
    return hex4(int(m_startAddress) + element);
}

QString ValueGridModel::hex4(int value) {
    return QString::asprintf("0x%04X", value);
}

void ValueGridModel::resetValues(std::uint16_t startAddress, int count,
                                 const std::function<void()>& replace) {
    beginResetModel();
    m_startAddress = startAddress;
    m_count = count;
    replace();
    endResetModel();
}

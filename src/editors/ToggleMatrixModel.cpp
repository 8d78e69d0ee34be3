/*
 * Presents a run of coils as a table model. The view sets the first address and the cell count,
 * and each cell maps to one element of the bound values, which are read anew on each access. Edits
 * go straight to the binding, and the changed cell is announced.
 */
#include "editors/ToggleMatrixModel.h"

#include "widgets/CellGridAccessible.h"

#include <algorithm>

ToggleMatrixModel::ToggleMatrixModel(MatrixBinding<bool> values, int columnCount, QObject* parent)
    : QAbstractTableModel(parent)
    , m_values(std::move(values))
    , m_columns(std::max(columnCount, 1)) {}

int ToggleMatrixModel::rowCount(const QModelIndex& parent) const {
    // Rounds up: 10 cells in 8 columns gives (10 + 7) / 8 = 2 rows, the second holding 2 cells.
    return parent.isValid() ? 0 : (m_count + m_columns - 1) / m_columns;
}

int ToggleMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

int ToggleMatrixModel::cellAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return -1;
    }
    // Row 1, column 3 with 8 columns is cell 11; with only 10 cells it is -1, an empty cell.
    // Indexes from another model are rejected too.
    const int cell = index.row() * m_columns + index.column();
    return cell < m_count ? cell : -1;
}

QVariant ToggleMatrixModel::data(const QModelIndex& index, int role) const {
    const int cell = cellAt(index);
    if (cell < 0) {
        return {};
    }
    // Starting address 0x0100 and cell 3 give element 0x0103, which is both the shown address and
    // the index into the bound values.
    const int element = m_startingLabel + cell;
    switch (role) {
    case AddressRole:
    case Qt::DisplayRole:
        return addressText(element);
    case Qt::AccessibleTextRole:
        return CellGridAccessible::stateText(addressText(element), m_values.value(element));
    case Qt::CheckStateRole:
        return m_values.value(element) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ToggleMatrixModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int cell = cellAt(index);
    // Only check-state edits of real cells are taken, so an empty cell or another role returns
    // false and nothing is written.
    if (cell < 0 || role != Qt::CheckStateRole) {
        return false;
    }
    const bool on = value.value<Qt::CheckState>() == Qt::Checked;
    m_values.setValue(m_startingLabel + cell, on);
    // The accessible text includes the state, so it is reported as changed together with the check
    // state.
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::AccessibleTextRole});
    return true;
}

Qt::ItemFlags ToggleMatrixModel::flags(const QModelIndex& index) const {
    return cellAt(index) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

void ToggleMatrixModel::setCells(std::uint16_t startingLabel, int count) {
    count = std::max(count, 0);
    // A new count changes the row count and needs a reset. A new start alone keeps the shape but
    // changes what every cell shows.
    if (count != m_count) {
        beginResetModel();
        m_startingLabel = startingLabel;
        m_count = count;
        endResetModel();
    } else if (startingLabel != m_startingLabel) {
        m_startingLabel = startingLabel;
        valuesChanged();
    }
}

void ToggleMatrixModel::valuesChanged() {
    // With no cells, index(rowCount() - 1, ...) would be invalid, so nothing is emitted.
    if (m_count > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
    }
}

QString ToggleMatrixModel::addressText(int address) {
    // Uppercase hexadecimal with at least four digits: 5 gives "0x0005".
    return QString::asprintf("0x%04X", address);
}

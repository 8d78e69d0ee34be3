/*
 * Holds register values for the grid and answers each cell's roles from the element index that the
 * base class computes from the cell's row and column.
 */
#include "windows/RegisterMatrixModel.h"

RegisterMatrixModel::RegisterMatrixModel(int columns, QObject* parent)
    : ValueGridModel(columns, parent) {}

void RegisterMatrixModel::setValues(std::uint16_t startingAddress,
                                    std::vector<std::uint16_t> values) {
    // The count is taken before the vector is moved out inside the callback.
    const int count = static_cast<int>(values.size());
    // The move happens inside resetValues, between beginResetModel and endResetModel, so views
    // never see the new count alongside the old values.
    resetValues(startingAddress, count, [&] { m_values = std::move(values); });
}

QVariant RegisterMatrixModel::data(const QModelIndex& index, int role) const {
    const int element = elementAt(index);
    if (element < 0) {
        return {};
    }
    // elementAt returns only indexes from 0 up to the count less one, so this index stays within
    // m_values.
    const std::uint16_t value = m_values[static_cast<std::size_t>(element)];
    switch (role) {
    case Qt::DisplayRole:
        return hex4(value);
    case AddressRole:
        return addressText(element);
    case Qt::AccessibleTextRole:
        return addressText(element) + QStringLiteral(" value ") + hex4(value);
    case ValueRole:
        return value;
    default:
        return {};
    }
}

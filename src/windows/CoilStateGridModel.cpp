/*
 * Serves each cell's address, spoken state, check state and bool from the states vector, indexed
 * by the cell's element.
 */
#include "windows/CoilStateGridModel.h"

#include "widgets/CellGridAccessible.h"

CoilStateGridModel::CoilStateGridModel(int columns, QObject* parent)
    : ValueGridModel(columns, parent) {}

void CoilStateGridModel::setStates(std::uint16_t startAddress, std::vector<bool> states) {
    // The count is read before `states` is moved away inside the callback.
    const int count = static_cast<int>(states.size());
    resetValues(startAddress, count, [&] { m_states = std::move(states); });
}

QVariant CoilStateGridModel::data(const QModelIndex& index, int role) const {
    const int element = elementAt(index);
    // A negative element is a cell with no state: every role answers empty.
    if (element < 0) {
        return {};
    }
    // The element indexes m_states directly.
    const bool state = m_states[static_cast<std::size_t>(element)];
    switch (role) {
    case Qt::DisplayRole:
    case AddressRole:
        return addressText(element);
    case Qt::AccessibleTextRole:
        return CellGridAccessible::stateText(addressText(element), state);
    case Qt::CheckStateRole: // a lamp is read as a box that cannot be ticked
        return state ? Qt::Checked : Qt::Unchecked;
    case ValueRole:
        return state;
    default:
        return {};
    }
}

// Bit values (coils, discrete inputs) as an 8-column grid model. A cell's
// display text is its address; its accessible text adds the state, as a
// screen reader should say it ("0x0010 on"), and its check state the same;
// ValueRole gives the bool.
#pragma once

#include "windows/ValueGridModel.h"

#include <vector>

class CoilStateGridModel : public ValueGridModel {
    Q_OBJECT
public:
    explicit CoilStateGridModel(int columns, QObject* parent = nullptr);

    void setStates(std::uint16_t startAddress, std::vector<bool> states);
    const std::vector<bool>& states() const { return m_states; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<bool> m_states;
};

// Register values as a grid model. A cell's display text is its value in
// hexadecimal ("0x00AB"), AddressRole its address ("0x000A"), and its
// accessible text both ("0x000A value 0x00AB").
#pragma once

#include "windows/ValueGridModel.h"

#include <vector>

class RegisterMatrixModel : public ValueGridModel {
    Q_OBJECT
public:
    explicit RegisterMatrixModel(int columns, QObject* parent = nullptr);

    void setValues(std::uint16_t startingAddress, std::vector<std::uint16_t> values);
    const std::vector<std::uint16_t>& values() const { return m_values; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::uint16_t> m_values;
};

// Bit values as lamps with their addresses: each cell a lamp (green on, gray
// off) above its address in the caption-2 style. Fixed 44-point cells with 8
// points after each column and 12 between rows, padded 16 left and right and
// 8 top and bottom, at least 440 points wide, scrolling beyond 400 points.
#pragma once

#include "windows/ValueGridView.h"

#include <cstdint>
#include <vector>

class CoilStateGridModel;

class CoilStateGridView : public ValueGridView {
    Q_OBJECT
public:
    static constexpr int columnCount = 8;
    static constexpr int ledSize = 16;

    explicit CoilStateGridView(QWidget* parent = nullptr);

    void setStates(std::uint16_t startAddress, std::vector<bool> states);
    CoilStateGridModel* gridModel() const { return m_model; }

private:
    CoilStateGridModel* m_model;
};

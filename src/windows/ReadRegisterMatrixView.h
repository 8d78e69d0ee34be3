// Register values as a matrix of hexadecimal cells: each cell its address in
// a small secondary font above its value ("0x00AB") on a faint rounded
// background. Columns of at least `columnWidth` with `columnSpacing` after
// each, `rowSpacing` between rows, padded 8 points, scrolling beyond 400 points.
#pragma once

#include "windows/ValueGridView.h"

#include <cstdint>
#include <vector>

class RegisterMatrixModel;

class ReadRegisterMatrixView : public ValueGridView {
    Q_OBJECT
public:
    ReadRegisterMatrixView(int columnCount, int columnWidth, int columnSpacing, int rowSpacing,
                           QWidget* parent = nullptr);

    void setValues(std::uint16_t startingAddress, std::vector<std::uint16_t> values);
    RegisterMatrixModel* matrixModel() const { return m_model; }

private:
    RegisterMatrixModel* m_model;
};

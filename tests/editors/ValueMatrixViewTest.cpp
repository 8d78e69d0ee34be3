/*
 * Exercises ValueMatrixView on its own. The view is bound to a vector of 65536 register values,
 * and the setter records each (element, value) write. Each visible cell has an address label and a
 * HexadecimalTextField; type() scrolls a cell's field into view, empties it, types and presses
 * Return. The tests check that cell n edits element start + n, that each readable keystroke
 * writes, that a new start rebinds the fields, and that the grid height follows the row count up
 * to 300.
 */
#include "editors/ValueMatrixView.h"
#include "fields/HexadecimalTextField.h"

#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// 123 registers need 16 rows of 8, the most rows this layout allows.
constexpr MatrixLayout registerLayout{
    .columnCount = 8, .columnWidth = 56, .columnSpacing = 8, .maxRows = 16, .maxHeight = 300};

class ValueMatrixViewTest : public ::testing::Test {
protected:
    ValueMatrixViewTest()
        : values(65536, 0)
        , view(MatrixBinding<std::uint16_t>{
                   .value = [this](int element) { return values.at(element); },
                   .setValue =
                       [this](int element, std::uint16_t value) {
                           values[element] = value;
                           written.emplace_back(element, value);
                       },
                   .length = 65536},
               registerLayout) {}

    void show(std::uint16_t start, int count) {
        view.setStartingLabel(start);
        view.setValueCount(count);
        view.resize(view.sizeHint());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void type(int cell, const QString& text) {
        HexadecimalTextField* field = view.field(cell);
        view.ensureWidgetVisible(field);
        field->setFocus();
        clearField(field);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::vector<std::uint16_t> values;
    std::vector<std::pair<int, std::uint16_t>> written;
    ValueMatrixView view;
};

using Writes = std::vector<std::pair<int, std::uint16_t>>;

TEST_F(ValueMatrixViewTest, CellsShowAndEditTheAddressesFromTheStart) {
    values[257] = 0x1234;
    show(0x0100, 3);
    ASSERT_EQ(view.visibleCount(), 3);
    EXPECT_EQ(view.label(0)->text(), "0x0100");
    EXPECT_EQ(view.label(2)->text(), "0x0102");
    EXPECT_EQ(view.field(1)->text(), "0x1234");
    EXPECT_EQ(view.field(2)->accessibleName(), "0x0102");

    type(2, "2A");

    // Emptying the field writes nothing; each readable keystroke writes.
    EXPECT_EQ(written, (Writes{{258, 0x2}, {258, 0x2A}}));
    EXPECT_EQ(values[258], 0x2A);
    // The field shows the stored value back as four hex digits with the 0x prefix.
    EXPECT_EQ(view.field(2)->text(), "0x002A");
}

TEST_F(ValueMatrixViewTest, EveryRegisterOfTheLargestWriteIsEditable) {
    show(0, 123);
    ASSERT_EQ(view.visibleCount(), 123);
    for (int cell = 0; cell < 123; ++cell) {
        ASSERT_TRUE(view.field(cell)->isEnabled() && !view.field(cell)->isReadOnly());
    }
    type(122, "FFFF");
    EXPECT_EQ(values[122], 0xFFFF);
    // 16 rows do not fit in 300: the area is capped and scrolls.
    EXPECT_EQ(view.gridHeight(), 300);
}

TEST_F(ValueMatrixViewTest, ANewStartRebindsEveryCell) {
    values[1] = 0x00AA;
    show(0, 3);
    view.setStartingLabel(1);
    EXPECT_EQ(view.label(0)->text(), "0x0001");
    EXPECT_EQ(view.field(0)->text(), "0x00AA");
    // With the start moved to 1, cell 0 writes element 1, and element 0 keeps its 0.
    type(0, "B");
    EXPECT_EQ(written, (Writes{{1, 0xB}}));
    EXPECT_EQ(values[0], 0);
}

TEST_F(ValueMatrixViewTest, ACountChangeKeepsTheCellsBindingsAndHeight) {
    show(0, 10);
    const int cellHeight = view.gridCellHeight();
    ASSERT_GT(cellHeight, 0);
    // Ten values take two rows. Two values take one row, exactly one cell high, and zero values
    // leave a height of 0.
    EXPECT_EQ(view.gridHeight(), 2 * cellHeight + 12);
    view.setValueCount(2);
    EXPECT_EQ(view.visibleCount(), 2);
    EXPECT_EQ(view.gridHeight(), cellHeight);
    view.setValueCount(0);
    EXPECT_EQ(view.gridHeight(), 0);
}

TEST_F(ValueMatrixViewTest, ValuesChangedElsewhereShowAtOnce) {
    show(0, 3);
    values[2] = 0xBEEF;
    view.valuesChanged();
    EXPECT_EQ(view.field(2)->text(), "0xBEEF");
}

} // namespace

/*
 * Exercises ToggleMatrixView on its own. The view is bound through a MatrixBinding to a vector of
 * 65536 booleans, and the setter records each element written. show() sets the starting label
 * before the count and sizes the view to its hint; tests then find cells by row and column from
 * their running number. The tests check that cell n edits element start + n, that a new start or
 * valuesChanged rebinds and refreshes the model, that the grid caps both its cells and its height,
 * and what assistive tools see of each cell.
 */
#include "editors/ToggleMatrixView.h"
#include "editors/ToggleMatrixModel.h"

#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Eight columns with at most 123 rows give the 984 cells that the capacity tests expect.
constexpr MatrixLayout coilLayout{
    .columnCount = 8, .columnWidth = 40, .columnSpacing = 8, .maxRows = 123, .maxHeight = 300};

// 65,536 coil states and a record of every element written.
class ToggleMatrixViewTest : public ::testing::Test {
protected:
    // The getter reads with at(), which throws for an element past the vector. The setter appends
    // to `written`, so tests can check exactly which elements changed and in what order.
    ToggleMatrixViewTest()
        : values(65536, false)
        , view(MatrixBinding<bool>{.value = [this](int element) { return values.at(element); },
                                   .setValue =
                                       [this](int element, bool on) {
                                           values[element] = on;
                                           written.push_back(element);
                                       },
                                   .length = 65536},
               coilLayout) {}

    void show(std::uint16_t start, int count) {
        view.setStartingLabel(start);
        view.setToggleCount(count);
        view.resize(view.sizeHint());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Cells fill row by row: number 983 is row 122, column 7.
    QModelIndex cell(int number) const {
        return view.model()->index(number / coilLayout.columnCount,
                                   number % coilLayout.columnCount);
    }

    void click(int number) { clickCell(&view, number); }

    std::vector<bool> values;
    std::vector<int> written;
    ToggleMatrixView view;
};

TEST_F(ToggleMatrixViewTest, CellsShowAndEditTheAddressesFromTheStart) {
    show(0x0100, 3);
    ASSERT_EQ(view.visibleCount(), 3);
    EXPECT_EQ(cell(0).data().toString(), "0x0100");
    EXPECT_EQ(cell(2).data().toString(), "0x0102");
    EXPECT_FALSE(cell(3).flags().testFlag(Qt::ItemIsUserCheckable)); // empty rest of the row

    for (int number = 0; number < 3; ++number) {
        click(number);
    }

    // Start 0x0100 is element 256, so clicks on cells 0 to 2 write 256, 257 and 258 in that order.
    EXPECT_EQ(written, (std::vector<int>{256, 257, 258}));
    EXPECT_TRUE(values[256] && values[257] && values[258]);
    EXPECT_EQ(std::count(values.begin(), values.end(), true), 3);
    EXPECT_EQ(cell(1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // A second click on a ticked cell clears it again.
    click(1);
    EXPECT_FALSE(values[257]);
}

TEST_F(ToggleMatrixViewTest, SpaceTogglesTheCurrentCell) {
    show(0, 8);
    view.setFocus();
    view.setCurrentIndex(cell(5));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(written, std::vector<int>{5});
    EXPECT_TRUE(values[5]);
}

TEST_F(ToggleMatrixViewTest, ShowsAtMostTheGridsCapacityAndLeavesTheRestAlone) {
    // Element 2984 lies just past the 984 cells that start at 2000. Clicking the last cell writes
    // only 2983 and leaves 2984 set, so two elements end true.
    values[2000 + 984] = true; // beyond the shown cells
    show(2000, 1968);
    EXPECT_EQ(view.visibleCount(), 984);
    EXPECT_EQ(view.model()->rowCount(), 123);
    click(983);
    EXPECT_EQ(written, std::vector<int>{2000 + 983});
    EXPECT_TRUE(values[2000 + 984]);
    EXPECT_EQ(std::count(values.begin(), values.end(), true), 2);
}

TEST_F(ToggleMatrixViewTest, ANewStartRebindsEveryCell) {
    values[1] = true;
    show(0, 3);
    // With the start at 1, cell 0 reads element 1, which is already true, and cell 2 writes
    // element 3.
    view.setStartingLabel(1);
    EXPECT_EQ(cell(0).data().toString(), "0x0001");
    EXPECT_EQ(cell(0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    click(2);
    EXPECT_EQ(written, std::vector<int>{3});
}

TEST_F(ToggleMatrixViewTest, ValuesChangedElsewhereShowAtOnce) {
    show(0, 3);
    values[2] = true;
    // valuesChanged makes the model read the binding again after the vector is changed directly.
    view.valuesChanged();
    EXPECT_EQ(cell(2).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

TEST_F(ToggleMatrixViewTest, ScreenReadersReadEachCellsAddressAndState) {
    values[0x0101] = true;
    show(0x0100, 11);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    // Only the eleven cells, not the five empty places of the second row.
    EXPECT_EQ(view.model()->rowCount() * view.model()->columnCount(), 16);
    ASSERT_EQ(list->childCount(), 11);
    for (int number = 0; number < 11; ++number) {
        QAccessibleInterface* cell = list->child(number);
        ASSERT_NE(cell, nullptr);
        SCOPED_TRACE(number);
        // The state is in the name too: Qt 6.4's bridge does not pass on
        // that a cell is checkable, so a screen reader would not voice it.
        EXPECT_EQ(cell->text(QAccessible::Name),
                  ToggleMatrixModel::addressText(0x0100 + number) +
                      (number == 1 ? QStringLiteral(" on") : QStringLiteral(" off")));
        // Ticked or not, every cell can be ticked.
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(cell->state().checked, number == 1);
        EXPECT_FALSE(cell->state().readOnly);
    }

    // Ticked from the keyboard.
    view.setFocus();
    // Making cell 3 current moves the accessible focus to child 3. Space then toggles it and
    // updates its name.
    view.setCurrentIndex(cell(3));
    EXPECT_EQ(list->focusChild(), list->child(3));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(list->child(3)->state().checked);
    EXPECT_EQ(list->child(3)->text(QAccessible::Name), QStringLiteral("0x0103 on"));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(list->child(3)->text(QAccessible::Name), QStringLiteral("0x0103 off"));

    // Ticked by an assistive tool's action.
    QAccessibleActionInterface* actions = list->child(4)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The toggle action writes through the binding as a click does, so element 0x0104 is set.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(values[0x0104]);
    EXPECT_TRUE(list->child(4)->state().checked);
    EXPECT_EQ(list->child(4)->text(QAccessible::Name), QStringLiteral("0x0104 on"));
}

TEST_F(ToggleMatrixViewTest, DrawsItsCellsWithoutAWidgetEach) {
    show(0, 1968);
    // With 1968 cells requested there are no check boxes, so the cells are painted from the model
    // rather than built as widgets.
    EXPECT_TRUE(view.findChildren<QCheckBox*>().isEmpty());
    // The scroll bars, the headers and the corner button, whatever the count.
    EXPECT_LT(view.findChildren<QWidget*>().size(), 20);
}

TEST_F(ToggleMatrixViewTest, IsAsHighAsItsRowsUpToTheMaximum) {
    show(0, 10);
    const int cellHeight = view.gridCellHeight();
    ASSERT_GT(cellHeight, 0);
    // Ten cells take two rows, and the test expects twice the cell height plus 12, with the view
    // exactly that high.
    EXPECT_EQ(view.gridHeight(), 2 * cellHeight + 12);
    EXPECT_EQ(view.height(), view.gridHeight());
    // The rows fill the area exactly: nothing to scroll.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);

    // 984 cells need 123 rows, more than 300 holds, so the height stops at 300 and the rows scroll
    // once the view is sized to its hint.
    view.setToggleCount(984);
    EXPECT_EQ(view.gridHeight(), 300);
    view.resize(view.sizeHint());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
}

} // namespace

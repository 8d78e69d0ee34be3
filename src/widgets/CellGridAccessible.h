// What a screen reader gets from a grid of cells laid out row by row in a
// table view (CellGridTable): a list of the cells that hold a value, in
// reading order, without the empty places after the last one that Qt's own
// table interface would expose. A cell reads as its model's accessible text
// (else its display text) and, where the model gives a check state, is
// checkable with that state; a cell the user can tick also offers the toggle
// action. Child i is element i, as Qt numbers the focused cell of a table
// without headers, so focus events name the right cell.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

class QModelIndex;
class QTableView;

class CellGridAccessible final : public QAccessibleWidget {
public:
    explicit CellGridAccessible(QTableView* view);
    ~CellGridAccessible() override;

    // Serves `view` from now on; called before the view is shown.
    static void adopt(QTableView* view);
    // Tells screen readers that the cell at `index` was ticked or unticked.
    static void checkedChanged(QTableView* view, const QModelIndex& index);
    // A cell's accessible text for an on/off state, as a screen reader should
    // say it ("0x0010 on"): the bridge of Qt 6.4 does not pass on whether a
    // cell is checkable, so its state is not voiced otherwise.
    static QString stateText(const QString& address, bool on);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QTableView* view() const;
    // The cells that hold a value: every place up to the last filled one.
    static int cellCount(const QTableView* view);
    static QModelIndex indexOf(const QTableView* view, int cell);

private:
    mutable QHash<int, QAccessible::Id> m_cells;
};

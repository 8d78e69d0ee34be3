// Paints the cells of a value grid: skips the empty cells of the last row and
// hands each filled cell's drawn area (without the spacing after it) to
// paintCell(). A cell with the keyboard focus gets a rounded highlight ring.
#pragma once

#include <QStyledItemDelegate>

class ValueGridView;

class ValueCellDelegate : public QStyledItemDelegate {
public:
    explicit ValueCellDelegate(ValueGridView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const final;

protected:
    virtual void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index, const QRect& cell) const = 0;
    // The rectangle the focus ring goes around, within the cell.
    virtual QRectF focusArea(const QRect& cell) const { return cell; }

private:
    ValueGridView* m_view;
};

/*
 * Shared painting for grid cells. paint() narrows each item rectangle to the value area given by
 * the view's metrics, lets the subclass's paintCell draw inside it, then adds the focus ring
 * around focusArea.
 */
#include "windows/ValueCellDelegate.h"

#include "widgets/FocusRing.h"
#include "windows/ValueGridModel.h"
#include "windows/ValueGridView.h"

#include <QPainter>

ValueCellDelegate::ValueCellDelegate(ValueGridView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

void ValueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Empty cells have no ValueRole, so nothing is drawn for them, not even the focus ring.
    if (!index.data(ValueGridModel::ValueRole).isValid()) {
        return;
    }
    const QRect cell = ValueGridView::cellArea(option.rect, m_view->metrics());
    // Saved and restored so that antialiasing and any state the subclass sets do not carry over
    // into the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCell(painter, option, index, cell);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // Two pixels out from the value (the ring lies a pixel inside its area).
        FocusRing::paint(*painter, focusArea(cell).adjusted(-3, -3, 3, 3),
                         option.palette.color(QPalette::Highlight), 5);
    }
    painter->restore();
}

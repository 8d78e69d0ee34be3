#include "windows/ValueCellDelegate.h"

#include "windows/ValueGridModel.h"
#include "windows/ValueGridView.h"

#include <QPainter>

ValueCellDelegate::ValueCellDelegate(ValueGridView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

void ValueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!index.data(ValueGridModel::ValueRole).isValid()) {
        return;
    }
    const QRect cell = ValueGridView::cellArea(option.rect, m_view->metrics());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCell(painter, option, index, cell);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(focusArea(cell).adjusted(-2, -2, 2, 2), 5, 5);
    }
    painter->restore();
}

// Draws a chooser's list row: its text, and beneath it, when there is one, a
// caption in the caption font and the secondary colour, both leading aligned
// and elided. The caption is the model's Qt::AccessibleDescriptionRole, so a
// screen reader hears what the row shows. The row with the focus gets an
// outline; only a selected row is filled.
#pragma once

#include <QStyledItemDelegate>

class CaptionedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

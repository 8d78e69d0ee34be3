// Draws a list row as its text with an optional caption beneath, leading
// aligned, 4 pixels apart: the caption in the caption font and the secondary
// colour. The caption is the model's Qt::AccessibleDescriptionRole, so a
// screen reader hears what the row shows.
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

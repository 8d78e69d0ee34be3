// Draws a row of a list of records (a chooser's, a manager's sidebar): its
// text, and beneath it, when there is one, a caption in the caption font and
// the secondary colour, both leading aligned on one line each. A line too long
// for the row ends in "…" (ElidedText) and the row asks for no width of its
// own, so a long name never makes the list scroll sideways; while a line is
// cut, the row's tooltip is the whole text. The caption is the model's
// Qt::AccessibleDescriptionRole, so a screen reader hears what the row shows,
// whole. The row with the focus gets an outline; only a selected row is filled.
#pragma once

#include <QStyledItemDelegate>

class CaptionedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether a line of the row is cut at the option's width.
    static bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index);
};

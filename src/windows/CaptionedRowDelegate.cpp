/*
 * Paints a list row as its style's item background, then its display text and an optional caption
 * line drawn by hand, each elided to the padded width. sizeHint adds the same paddings and gap
 * that paint uses, so a row asks for the room its lines are drawn in.
 */
#include "windows/CaptionedRowDelegate.h"

#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int verticalPadding = 6;
constexpr int horizontalPadding = 8;
constexpr int lineGap = 4;

QString captionOf(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

} // namespace

void CaptionedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With its text cleared, the style draws the item without text; the text is drawn below in its
    // own colours.
    background.text.clear();
    // Some styles fill the focus frame with a tint of the selection colour,
    // so a row that has the focus without being selected would look
    // selected: the focus is drawn below as an outline only.
    background.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    // Without a view widget, the application's style draws the background.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Colours come from the active group only while the row's window is active.
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The text lines sit 8 in from each side and 6 in from the top and bottom.
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                            -verticalPadding);
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;

    painter->save();
    if (option.state.testFlag(QStyle::State_HasFocus) && !selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option.palette.color(group, QPalette::Highlight), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 3, 3);
    }
    painter->setFont(option.font);
    painter->setPen(textColour);
    const QFontMetrics metrics(option.font);
    // The display text takes one line at the top of the padded area; the caption, when there is
    // one, sits the line gap below it.
    const QRect textLine(area.left(), area.top(), area.width(), metrics.height());
    painter->drawText(textLine, leading,
                      metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                         textLine.width()));

    const QString caption = captionOf(index);
    if (!caption.isEmpty()) {
        const QFont captionFont = TextStyles::font(TextStyle::caption);
        const QFontMetrics captionMetrics(captionFont);
        painter->setFont(captionFont);
        // Secondary against the list's own background, not the window's.
        QPalette palette = option.palette;
        palette.setColor(QPalette::WindowText, palette.color(group, QPalette::Text));
        palette.setColor(QPalette::Window, palette.color(group, QPalette::Base));
        // On a selected row, the caption keeps the highlighted text colour.
        painter->setPen(selected ? textColour : NamedColours::secondaryText(palette));
        const QRect captionLine(area.left(), textLine.bottom() + 1 + lineGap, area.width(),
                                captionMetrics.height());
        painter->drawText(captionLine, leading,
                          captionMetrics.elidedText(caption, Qt::ElideRight, captionLine.width()));
    }
    // Font and pen changes end here, so they do not reach the next row painted.
    painter->restore();
}

// Example: a 16-pixel text line and a 13-pixel caption give 16 + 4 + 13 + 2 × 6 = 45 pixels; the
// width is the wider of the two lines plus 16.
QSize CaptionedRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    int height = metrics.height();
    int width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const QString caption = captionOf(index);
    if (!caption.isEmpty()) {
        const QFontMetrics captionMetrics(TextStyles::font(TextStyle::caption));
        height += lineGap + captionMetrics.height();
        width = std::max(width, captionMetrics.horizontalAdvance(caption));
    }
    return {width + 2 * horizontalPadding, height + 2 * verticalPadding};
}

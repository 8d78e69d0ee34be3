/*
 * Draws list rows of one or two lines: the display text, and below it, in the caption font, the
 * accessible-description text when there is one. paint, sizeHint and isCut all derive line
 * positions from the same padding and font heights, so drawn lines, row height and the cut test
 * agree. Text that does not fit is elided. helpEvent gives ElidedText the whole text and caption,
 * and whether either is cut, to answer a tooltip.
 */
#include "widgets/CaptionedRowDelegate.h"

#include "widgets/ElidedText.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>

namespace {

// Padding around both lines and the gap between them, in pixels.
constexpr int verticalPadding = 6;
constexpr int horizontalPadding = 8;
constexpr int lineGap = 4;

QString textOf(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

QString captionOf(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

// Where a row's two lines go.
struct Lines {
    QRect text;
    QRect caption;
};

// Example: a row at y 0 with a 16-pixel font and a 13-pixel caption font gets its text at y 6 to
// 21 and its caption at y 26 to 38, each 16 pixels narrower than the row. The caption rectangle is
// computed even when there is no caption.
Lines linesOf(const QStyleOptionViewItem& option) {
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                            -verticalPadding);
    const QFontMetrics metrics(option.font);
    const QFontMetrics captionMetrics(TextStyles::font(TextStyle::caption));
    const QRect text(area.left(), area.top(), area.width(), metrics.height());
    return {text,
            QRect(area.left(), text.bottom() + 1 + lineGap, area.width(), captionMetrics.height())};
}

} // namespace

void CaptionedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style draws the item from this copy without its text, because the text is drawn below,
    // elided, as two lines.
    background.text.clear();
    // Some styles fill the focus frame with a tint of the selection colour,
    // so a row that has the focus without being selected would look
    // selected: the focus is drawn below as an outline only.
    background.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    // Falls back to the application style when the option names no widget.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Text, caption and focus ring use the inactive colour group while the window is not active.
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
    const Lines lines = linesOf(option);

    painter->save();
    // A selected row gets no ring, only its selection background.
    if (option.state.testFlag(QStyle::State_HasFocus) && !selected) {
        FocusRing::paint(*painter, option.rect, option.palette.color(group, QPalette::Highlight),
                         3);
    }
    painter->setFont(option.font);
    painter->setPen(textColour);
    painter->drawText(
        lines.text, leading,
        ElidedText::fitted(textOf(index), QFontMetrics(option.font), lines.text.width()));

    const QString caption = captionOf(index);
    // An empty caption draws nothing, matching sizeHint, which then leaves out the caption line.
    if (!caption.isEmpty()) {
        const QFont captionFont = TextStyles::font(TextStyle::caption);
        painter->setFont(captionFont);
        // Secondary against the list's own background, not the window's.
        QPalette palette = option.palette;
        // Only this copy of the palette changes: its window roles are given the list's text and
        // base colours.
        palette.setColor(QPalette::WindowText, palette.color(group, QPalette::Text));
        palette.setColor(QPalette::Window, palette.color(group, QPalette::Base));
        // A selected row's caption uses the same highlighted text colour as its main line.
        painter->setPen(selected ? textColour : NamedColours::secondaryText(palette));
        painter->drawText(
            lines.caption, leading,
            ElidedText::fitted(caption, QFontMetrics(captionFont), lines.caption.width()));
    }
    painter->restore();
}

QSize CaptionedRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    // Example: a 16-pixel font and a 13-pixel caption font give 16 + 4 + 13 = 33, plus 12 of
    // padding, so 45; without a caption the height is 28.
    int height = metrics.height();
    if (!captionOf(index).isEmpty()) {
        height += lineGap + QFontMetrics(TextStyles::font(TextStyle::caption)).height();
    }
    // No width of the text's own: the list gives every row its full width,
    // and what does not fit is cut.
    return {2 * horizontalPadding, height + 2 * verticalPadding};
}

bool CaptionedRowDelegate::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const Lines lines = linesOf(option);
    // Uses the same rectangles as paint, so it reports the same cuts that paint made.
    return ElidedText::isCut(textOf(index), QFontMetrics(option.font), lines.text.width()) ||
           ElidedText::isCut(captionOf(index), QFontMetrics(TextStyles::font(TextStyle::caption)),
                             lines.caption.width());
}

bool CaptionedRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Other events, null arguments and invalid indexes go to the base class unchanged.
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip ||
        !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString caption = captionOf(index);
    // The tooltip holds both lines, joined by a newline, even when only one of them is cut.
    const QString whole = caption.isEmpty() ? textOf(index) : textOf(index) + u'\n' + caption;
    ElidedText::answerToolTip(*event, view, option.rect, whole, isCut(option, index));
    // Reports handled exactly when ElidedText accepted the event.
    return event->isAccepted();
}

#include "windows/CaptionedRowDelegate.h"

#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 6;
constexpr int lineSpacing = 4;

QString captionOf(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

} // namespace

void CaptionedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                            -verticalPadding);
    const Qt::Alignment leading =
        QStyle::visualAlignment(option.direction, Qt::AlignLeft) | Qt::AlignTop;

    painter->save();
    const QFont font = option.font;
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(textColour);
    const QString text =
        metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width());
    painter->drawText(area, leading, text);

    const QString caption = captionOf(index);
    if (!caption.isEmpty()) {
        const QFont captionFont = TextStyles::font(TextStyle::caption);
        const QFontMetrics captionMetrics(captionFont);
        painter->setFont(captionFont);
        painter->setPen(selected ? textColour : NamedColours::secondaryText(option.palette));
        const QRect captionArea = area.adjusted(0, metrics.height() + lineSpacing, 0, 0);
        painter->drawText(captionArea, leading,
                          captionMetrics.elidedText(caption, Qt::ElideRight, captionArea.width()));
    }
    painter->restore();
}

QSize CaptionedRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QFontMetrics metrics(option.font);
    int height = metrics.height();
    int width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const QString caption = captionOf(index);
    if (!caption.isEmpty()) {
        const QFontMetrics captionMetrics(TextStyles::font(TextStyle::caption));
        height += lineSpacing + captionMetrics.height();
        width = std::max(width, captionMetrics.horizontalAdvance(caption));
    }
    return {width + 2 * horizontalPadding, height + 2 * verticalPadding};
}

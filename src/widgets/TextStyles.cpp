/*
 * Derives each text style's font from the application font by scaling its point size, setting
 * DemiBold weight, or both. makeSecondary dims a widget's text by overriding its palette's text
 * roles with the secondary colour.
 */
#include "widgets/TextStyles.h"

#include "widgets/NamedColours.h"

#include <QApplication>
#include <QWidget>

QFont TextStyles::font(TextStyle style) {
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of −1, so 10 points is used instead; title then
    // becomes 17 points.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::largeTitle:
        font.setPointSizeF(base * 2.0);
        break;
    case TextStyle::title:
        font.setPointSizeF(base * 1.7);
        break;
    case TextStyle::title3:
        font.setPointSizeF(base * 1.15);
        break;
    case TextStyle::body:
        // Body keeps the application font unchanged.
        break;
    case TextStyle::title2:
        font.setPointSizeF(base * 1.3);
        // Title2 and headline are the only styles that set DemiBold weight, and headline keeps the
        // body size.
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::headline:
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::callout:
        font.setPointSizeF(base * 0.93);
        break;
    case TextStyle::caption:
        font.setPointSizeF(base * 0.9);
        break;
    case TextStyle::caption2:
        font.setPointSizeF(base * 0.82);
        break;
    }
    return font;
}

void TextStyles::apply(QWidget* widget, TextStyle style) {
    widget->setFont(font(style));
}

void TextStyles::makeSecondary(QWidget* widget) {
    // Starts from the widget's own palette so the other roles stay. WindowText colours labels, and
    // Text colours editable and item-view text.
    QPalette palette = widget->palette();
    const QColor colour = NamedColours::secondaryText(palette);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

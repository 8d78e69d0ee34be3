// The lamp of the coil grid: a circle filled with its colour and outlined in
// black (line width 1.5), centred in a frame of width by height. It is only
// painted, never a widget: screen readers learn the state from the cell's text.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

class LED {
public:
    LED(QColor colour, qreal width, qreal height)
        : Colour(colour)
        , width(width)
        , height(height) {}

    // Paints the lamp centred in `area`.
    void paint(QPainter* painter, const QRectF& area) const;

    QColor Colour;
    qreal width;
    qreal height;
};

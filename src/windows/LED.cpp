/*
 * Paints a filled circle with a black outline, sized by the smaller of width and height, so the
 * lamp stays round in any frame.
 */
#include "windows/LED.h"

#include <QPainter>

void LED::paint(QPainter* painter, const QRectF& area) const {
    const qreal diameter = std::min(width, height);
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(area.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Colour);
    painter->drawEllipse(circle);
    painter->setPen(QPen(Qt::black, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle);
    painter->restore();
}

/*
 * Draws the ring between save() and restore(), so the caller's pen, brush and render hints are
 * left as they were.
 */
#include "widgets/FocusRing.h"

#include <QPainter>

void FocusRing::paint(QPainter& painter, const QRectF& area, const QColor& colour, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by one pixel on each side so the 1.5-pixel pen stays inside `area` rather than being
    // cut off at its edges.
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

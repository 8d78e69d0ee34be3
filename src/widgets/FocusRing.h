// The ring that shows which control drawn by the application itself (a
// handle, a list) has the keyboard focus: a thin rounded outline in the
// highlight colour, inside `area`.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

class FocusRing {
public:
    static void paint(QPainter& painter, const QRectF& area, const QColor& colour, qreal radius);
};

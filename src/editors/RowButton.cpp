/*
 * Implements a flat, row-sized button whose content comes from its layout. It paints only a
 * rounded highlight for press or hover and the style's focus frame, and repaints when the mouse
 * enters or leaves.
 */
#include "editors/RowButton.h"

#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int cornerRadius = 5;
}

RowButton::RowButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Hover events are enabled so the hover fill can appear; enterEvent and leaveEvent trigger the
    // repaint.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The labels inside take the row's colours, not those of a push button.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

QSize RowButton::sizeHint() const {
    // Without a layout there is no content, so both size hints return an invalid QSize.
    return layout() != nullptr ? layout()->sizeHint() : QSize();
}

QSize RowButton::minimumSizeHint() const {
    return layout() != nullptr ? layout()->minimumSize() : QSize();
}

void RowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    // The highlight colour is drawn at 25% opacity while pressed and 10% while hovered; otherwise
    // nothing is filled, so the row's own background shows through.
    if (isDown()) {
        fill.setAlphaF(0.25f);
    } else if (underMouse()) {
        fill.setAlphaF(0.1f);
    } else {
        fill = Qt::transparent;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
    // The style's focus frame is drawn over the fill, so keyboard focus stays visible in any
    // state.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void RowButton::enterEvent(QEnterEvent* event) {
    // underMouse() has just changed, so the widget repaints to add or remove the hover fill.
    update();
    QAbstractButton::enterEvent(event);
}

void RowButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

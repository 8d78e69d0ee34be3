/*
 * Draws a plain text in its own QTextLayout, wrapped between words or anywhere within one.
 * remeasure resets the layout and every kept height when the text, font, alignment or direction
 * changes. heightForWidth lays the text out at the asked width and keeps the answer in m_heights,
 * and idealWidth lays it out unwrapped. Both leave their lines in the one layout, so paintEvent
 * lays out again whenever that layout holds another width than the widget's.
 */
#include "widgets/WrappingLabel.h"

#include "widgets/AccessibleRole.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

WrappingLabel::WrappingLabel(QAccessible::Role role, QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    AccessibleRole::set(this, role, AccessibleRole::Parts::hidden);
    remeasure();
}

void WrappingLabel::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        setAccessibleName(text);
        remeasure();
    }
}

void WrappingLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    remeasure();
}

void WrappingLabel::setPreferredLineLength(int characters) {
    m_preferredLineLength = std::max(characters, WrapMeasures::minimumLineLength);
    updateGeometry();
}

void WrappingLabel::remeasure() {
    QString shown = m_text;
    // A line break in the text ends a line, as it does in a label.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font());
    // -2 matches no widget width and is not the unwrapped -1, so the next paint lays the new text
    // out.
    m_laidOutWidth = -2;
    m_idealWidth = -1;
    m_heights.forget();
    updateGeometry();
    update();
}

void WrappingLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        remeasure();
    }
}

int WrappingLabel::layOut(int width) const {
    QTextOption option;
    option.setAlignment(m_alignment);
    option.setTextDirection(layoutDirection());
    // A negative width lays the lines out unwrapped, for the ideal width, with a very wide line so
    // none is broken.
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    const qreal lineWidth = width < 0 ? std::numeric_limits<int>::max() / 4.0 : width;
    qreal height = 0;
    qreal widest = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    // The layout now holds this width's lines, which paintEvent reuses when it is the widget's own
    // width.
    m_laidOutWidth = width;
    if (width < 0) {
        m_idealWidth = static_cast<int>(std::ceil(widest));
    }
    // An empty text still takes one line's spacing.
    return std::max(static_cast<int>(std::ceil(height)), fontMetrics().lineSpacing());
}

int WrappingLabel::idealWidth() const {
    if (m_idealWidth < 0) {
        layOut(-1);
    }
    return m_idealWidth;
}

QSize WrappingLabel::sizeHint() const {
    const int width =
        WrapMeasures::preferredWidth(fontMetrics(), idealWidth(), m_preferredLineLength);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    return WrapMeasures::leastSize(fontMetrics());
}

int WrappingLabel::heightForWidth(int width) const {
    // Clamped to 1: a zero or negative width would otherwise lay the text out unwrapped.
    width = std::max(width, 1);
    if (const auto height = m_heights.heightAt(width)) {
        return *height;
    }
    return m_heights.keep(width, layOut(width));
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    // The layout may hold lines from heightForWidth at another width, or unwrapped ones from
    // idealWidth.
    if (m_laidOutWidth != width()) {
        layOut(width());
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    m_layout.draw(&painter, QPointF(0, 0));
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WrapMeasures::followWidth(*this, *event);
}

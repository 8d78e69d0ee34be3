#include "widgets/WrappingLabel.h"

#include "widgets/AccessibleRole.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The fewest characters a line holds however narrow the layout.
constexpr int minimumLineLength = 4;

} // namespace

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
    m_preferredLineLength = std::max(characters, minimumLineLength);
    updateGeometry();
}

void WrappingLabel::remeasure() {
    QString shown = m_text;
    // A line break in the text ends a line, as it does in a label.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font());
    m_laidOutWidth = -2;
    m_idealWidth = -1;
    m_heights.fill({});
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
    m_laidOutWidth = width;
    if (width < 0) {
        m_idealWidth = static_cast<int>(std::ceil(widest));
    }
    return std::max(static_cast<int>(std::ceil(height)), fontMetrics().lineSpacing());
}

int WrappingLabel::idealWidth() const {
    if (m_idealWidth < 0) {
        layOut(-1);
    }
    return m_idealWidth;
}

QSize WrappingLabel::sizeHint() const {
    const int longest = fontMetrics().averageCharWidth() * m_preferredLineLength;
    const int width = std::min(idealWidth(), longest);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * minimumLineLength, fontMetrics().lineSpacing()};
}

int WrappingLabel::heightForWidth(int width) const {
    width = std::max(width, 1);
    for (const Measure& measure : m_heights) {
        if (measure.width == width) {
            return measure.height;
        }
    }
    const int height = layOut(width);
    m_heights[m_nextHeight] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return height;
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    if (m_laidOutWidth != width()) {
        layOut(width());
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    m_layout.draw(&painter, QPointF(0, 0));
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() &&
        heightForWidth(event->size().width()) != event->size().height()) {
        updateGeometry();
    }
}

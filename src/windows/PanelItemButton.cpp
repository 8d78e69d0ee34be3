#include "windows/PanelItemButton.h"

#include "widgets/TextStyles.h"
#include "windows/PanelItemBadge.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

constexpr qreal cornerRadius = 6;
// Room around the shape for the keyboard focus ring.
constexpr int focusMargin = 2;
// Label padding: 8 left and right, 4 top and bottom, and the label's own
// 2 above and below.
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4 + 2;
// The badge sits over the trailing end of the label; the text keeps clear of
// it on both sides so that it stays centred.
constexpr int badgeClearance = PanelItemBadge::diameter + 2;
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

constexpr qreal fillOpacity = 1.0;
constexpr qreal pressedFillOpacity = 0.75;
constexpr qreal disabledFillOpacity = 0.35;
constexpr qreal textOpacity = 1.0;
constexpr qreal disabledTextOpacity = 0.65;
constexpr qreal borderOpacity = 0.15;
constexpr qreal disabledBorderOpacity = 0.25;

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace

PanelItemButton::PanelItemButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_badge(new PanelItemBadge(this)) {
    setFont(TextStyles::font(TextStyle::callout));
    setFocusPolicy(Qt::StrongFocus);
    // Not Fixed: a fixed height would be the one-line height of sizeHint().
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PanelItemButton::setLabel(const QString& label) {
    if (label == text()) {
        return;
    }
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void PanelItemButton::setButtonStyle(const PanelButtonStyle& style) {
    setEnabled(style.isEnabled);
    if (style.colour != m_colour) {
        m_colour = style.colour;
        update();
    }
}

void PanelItemButton::setState(PanelItemExecutionState::Kind state) {
    m_badge->setState(state);
    setAccessibleDescription(m_badge->outcomeText());
}

QColor PanelItemButton::fillColour() const {
    if (!isEnabled()) {
        return withOpacity(m_colour, disabledFillOpacity);
    }
    return withOpacity(m_colour, isDown() ? pressedFillOpacity : fillOpacity);
}

int PanelItemButton::textWidth(int buttonWidth) const {
    return std::max(1, buttonWidth - 2 * (focusMargin + horizontalPadding + badgeClearance));
}

QSize PanelItemButton::sizeHint() const {
    // The label on one line; one pixel of slack so that it does not wrap by rounding.
    const int textWidth = fontMetrics().boundingRect(text()).width() + 1;
    const int width = textWidth + 2 * (focusMargin + horizontalPadding + badgeClearance);
    return {width, heightForWidth(width)};
}

QSize PanelItemButton::minimumSizeHint() const {
    // Narrower buttons wrap their label; the layout asks heightForWidth() for
    // the height at the width they get.
    const int width = 2 * (focusMargin + horizontalPadding + badgeClearance) +
                      fontMetrics().averageCharWidth() * 4;
    return {width, heightForWidth(QWIDGETSIZE_MAX)};
}

int PanelItemButton::textFlagsFor(int lineWidth) const {
    // Lines break between words; a word longer than the line (a label
    // without a blank) would stand out of the button, so then they break
    // anywhere.
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool wordTooLong = std::any_of(words.cbegin(), words.cend(), [&](const QString& word) {
        return fontMetrics().horizontalAdvance(word) > lineWidth;
    });
    return wordTooLong ? textFlags | Qt::TextWrapAnywhere : textFlags;
}

int PanelItemButton::heightForWidth(int width) const {
    const int lineWidth = textWidth(width);
    const QRect bounds =
        fontMetrics().boundingRect(QRect(0, 0, lineWidth, 100000), textFlagsFor(lineWidth), text());
    const int lines = std::max(bounds.height(), PanelItemBadge::diameter);
    return lines + 2 * (verticalPadding + focusMargin);
}

QRectF PanelItemButton::shapeRect() const {
    return QRectF(rect()).adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
}

bool PanelItemButton::hitButton(const QPoint& position) const {
    QPainterPath shape;
    shape.addRoundedRect(shapeRect(), cornerRadius, cornerRadius);
    return shape.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void PanelItemButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF shape = shapeRect();

    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);

    // The border is drawn inside the shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(withOpacity(Qt::white, enabled ? borderOpacity : disabledBorderOpacity), 1.0));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);

    painter.setPen(withOpacity(Qt::white, enabled ? textOpacity : disabledTextOpacity));
    const int inset = focusMargin + horizontalPadding + badgeClearance;
    const QRect textRect = rect().adjusted(inset, focusMargin + verticalPadding, -inset,
                                           -(focusMargin + verticalPadding));
    painter.drawText(textRect, textFlagsFor(textRect.width()), text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        if (focus.state & QStyle::State_KeyboardFocusChange) {
            painter.setBrush(Qt::NoBrush);
            // The window's text colour: a highlight-coloured ring would vanish
            // against a blue button.
            painter.setPen(QPen(palette().color(QPalette::WindowText), 2.0));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius + 1,
                                    cornerRadius + 1);
        }
    }
}

void PanelItemButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void PanelItemButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeBadge();
    }
}

void PanelItemButton::placeBadge() {
    const int inset = focusMargin + horizontalPadding;
    const QRect logical(width() - inset - PanelItemBadge::diameter,
                        (height() - PanelItemBadge::diameter) / 2, PanelItemBadge::diameter,
                        PanelItemBadge::diameter);
    m_badge->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
}

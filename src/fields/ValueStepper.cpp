/*
 * Implements a read-only spin box over an unsigned 64-bit range. setValue stores and shows any
 * value, even one outside the range, then refreshes the size, the arrows and the accessibility
 * value. stepBy works out the next value, stopping at the bounds, then goes through setValue and
 * emits stepped. stepEnabled greys out an arrow once the value reaches its bound. sizeHint is wide
 * enough for the widest of the minimum, the maximum and the value shown.
 */
#include "fields/ValueStepper.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

ValueStepper::ValueStepper(std::uint64_t minimum, std::uint64_t maximum, QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum) {
    // Only the text is made read-only; the arrows keep working because stepEnabled checks the spin
    // box's own read-only flag.
    lineEdit()->setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    lineEdit()->setText(textOf(m_value));
}

void ValueStepper::setValue(std::uint64_t value) {
    // The text is compared too, so the same value is shown again after a locale change alters its
    // text.
    if (value == m_value && lineEdit()->text() == textOf(value)) {
        return;
    }
    m_value = value;
    lineEdit()->setText(textOf(value));
    // The size hint depends on the value's text, which may now be wider.
    updateGeometry();
    update(); // the arrows' enabled state
    QAccessibleValueChangeEvent event(this, QVariant::fromValue<qulonglong>(value));
    QAccessible::updateAccessibility(&event);
}

// Up from below the range lands on the minimum, down from above it on the
// maximum; inside the range a step stops at the bounds.
void ValueStepper::stepBy(int steps) {
    std::uint64_t next = m_value;
    if (steps > 0 && m_value < m_maximum) {
        const auto up = static_cast<std::uint64_t>(steps);
        // The bound is compared with the gap, not with m_value + up, so the sum cannot wrap; with
        // a range of 1 to 65535, 65530 stepped up by 10 gives 65535, since the gap of 5 is less
        // than 10.
        next =
            m_value < m_minimum ? m_minimum : (m_maximum - m_value < up ? m_maximum : m_value + up);
    } else if (steps < 0 && m_value > m_minimum) {
        // Negating through qint64 keeps the most negative int from overflowing.
        const auto down = static_cast<std::uint64_t>(-static_cast<qint64>(steps));
        next = m_value > m_maximum ? m_maximum
                                   : (m_value - m_minimum < down ? m_minimum : m_value - down);
    }
    // At a bound, or with zero steps, nothing is set or emitted.
    if (next == m_value) {
        return;
    }
    setValue(next);
    emit stepped(next);
}

QAbstractSpinBox::StepEnabled ValueStepper::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (isReadOnly()) {
        return enabled;
    }
    if (m_value < m_maximum) {
        enabled |= StepUpEnabled;
    }
    if (m_value > m_minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

// Wide enough for the range's widest value and the value shown.
QSize ValueStepper::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    // The current value is measured too, because a value outside the range may be wider than
    // either bound.
    for (std::uint64_t value : {m_minimum, m_maximum, m_value}) {
        width = std::max(width, metrics.horizontalAdvance(textOf(value)));
    }
    width += metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(width, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

// A smaller minimum would let the layout clip the number.
QSize ValueStepper::minimumSizeHint() const {
    return sizeHint();
}

// The locale's integer format, without group separators.
QString ValueStepper::textOf(std::uint64_t value) const {
    QLocale format = locale();
    format.setNumberOptions(format.numberOptions() | QLocale::OmitGroupSeparator);
    return format.toString(static_cast<qulonglong>(value));
}

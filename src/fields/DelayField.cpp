/*
 * A line edit holding a signed delay in milliseconds. It shows the stored value while the user is
 * not editing. Return or leaving the field parses the text, shows the result or the stored value
 * again, and reports a changed delay.
 */
#include "fields/DelayField.h"

#include "fields/FocusOutCommitFilter.h"
#include "fields/IntegerText.h"

#include <limits>

namespace {
constexpr int fieldWidth = 80;
}

DelayField::DelayField(std::int64_t delay, QWidget* parent)
    : QLineEdit(display(delay), parent)
    , m_delay(delay) {
    setAccessibleName(tr("Delay"));
    setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    setFixedWidth(fieldWidth);
    connect(this, &QLineEdit::returnPressed, this, &DelayField::commit);
    connect(new FocusOutCommitFilter(this), &FocusOutCommitFilter::left, this, &DelayField::commit);
}

std::optional<std::int64_t> DelayField::parse(QStringView text) {
    return IntegerText::parseSigned(text, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max());
}

QString DelayField::display(std::int64_t delay) {
    return QString::number(delay);
}

void DelayField::showDelay(std::int64_t delay) {
    m_delay = delay;
    // isModified stays true from the first keystroke until the next setText, so a text being typed
    // is not overwritten.
    if (!isModified()) {
        setText(display(delay));
    }
}

void DelayField::commit() {
    const auto typed = parse(text());
    // Shown before it is reported, so that the stored value, shown back by
    // whoever writes it, finds an unmodified field.
    setText(display(typed.value_or(m_delay)));
    // A refused text and an unchanged value emit nothing: typing 1500 over 1500 only shows it
    // again.
    if (typed && *typed != m_delay) {
        m_delay = *typed;
        emit delayCommitted(*typed);
    }
}

DelayField::~DelayField() {
    FocusOutCommitFilter::release(this);
}

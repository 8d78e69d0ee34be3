/*
 * Holds the quantity in m_value and rewrites the text from it after each Return or focus loss. It
 * emits valueEdited only when the text reads as an in-range number that differs from the one held.
 */
#include "fields/QuantityField.h"

#include "fields/FocusOutCommitFilter.h"
#include "fields/IntegerText.h"

QuantityField::QuantityField(std::uint16_t value, QWidget* parent)
    : QLineEdit(parent)
    , m_value(value) {
    showValue();
    connect(this, &QLineEdit::returnPressed, this, &QuantityField::commit);
    connect(new FocusOutCommitFilter(this), &FocusOutCommitFilter::left, this,
            &QuantityField::commit);
}

QuantityField::~QuantityField() {
    FocusOutCommitFilter::release(this);
}

std::optional<std::uint16_t> QuantityField::parse(QStringView text, int maximum) {
    if (maximum < 1) {
        return std::nullopt;
    }
    // For example, with a maximum of 125, "007" reads as 7, "0" fails the lower bound and "126" is
    // stopped at the limit.
    const auto number = IntegerText::parseUnsigned(text, 10, static_cast<std::uint64_t>(maximum));
    if (!number || *number < 1) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*number);
}

void QuantityField::setValue(std::uint16_t value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    // Uses the full 16-bit range rather than m_maximum, so a text such as "007" that already reads
    // as the new value is left as typed.
    if (parse(text(), 0xFFFF) != value) {
        showValue();
    }
}

void QuantityField::commit() {
    if (const auto number = parse(text(), m_maximum)) {
        if (*number != m_value) {
            m_value = *number;
            emit valueEdited(m_value);
        }
    }
    // Also runs when nothing was taken, so an unreadable text gives way to the held quantity
    // again.
    showValue();
}

void QuantityField::showValue() {
    const QString shown = QString::number(m_value);
    if (text() != shown) {
        setText(shown);
    }
}

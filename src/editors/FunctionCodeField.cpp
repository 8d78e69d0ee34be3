#include "editors/FunctionCodeField.h"

#include <QFocusEvent>

FunctionCodeField::FunctionCodeField(QWidget* parent)
    : QLineEdit(parent) {
    // Not a QIntValidator: it keeps out-of-range text as Intermediate, and then
    // editingFinished never fires.
    connect(this, &QLineEdit::returnPressed, this, &FunctionCodeField::commit);
}

void FunctionCodeField::showCode(std::uint8_t code) {
    const QString text = QString::number(code);
    if (this->text() != text) {
        setText(text);
    }
}

std::optional<std::uint8_t> FunctionCodeField::parse(QStringView text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        // Checked at every digit, so a long text cannot wrap round.
        value = value * 10 + (c.unicode() - u'0');
        if (value > 255) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint8_t>(value);
}

void FunctionCodeField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && !isReadOnly()) {
        commit();
    }
}

void FunctionCodeField::commit() {
    emit committed(parse(text()));
}

/*
 * A line edit that parses its decimal text into a function code on Return or on a committing focus
 * loss, and reports the code, or none, through committed(). showCode writes the stored code back.
 */
#include "fields/FunctionCodeField.h"

#include "fields/FocusOutCommitFilter.h"
#include "fields/IntegerText.h"

FunctionCodeField::FunctionCodeField(QWidget* parent)
    : QLineEdit(parent) {
    // Not a QIntValidator: it keeps out-of-range text as Intermediate, and then
    // editingFinished never fires.
    connect(this, &QLineEdit::returnPressed, this, &FunctionCodeField::commit);
    connect(new FocusOutCommitFilter(this), &FocusOutCommitFilter::left, this,
            &FunctionCodeField::commit);
}

void FunctionCodeField::showCode(std::uint8_t code) {
    const QString text = QString::number(code);
    // Skipped when the text already matches, since setText would move the cursor to the end and
    // clear the undo history.
    if (this->text() != text) {
        setText(text);
    }
}

std::optional<std::uint8_t> FunctionCodeField::parse(QStringView text) {
    const auto code = IntegerText::parseUnsigned(text, 10, 255);
    // The limit of 255 makes the narrowing cast exact.
    return code ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*code)) : std::nullopt;
}

void FunctionCodeField::commit() {
    emit committed(parse(text()));
}

FunctionCodeField::~FunctionCodeField() {
    FocusOutCommitFilter::release(this);
}

/*
 * Shows its text as plain, word-wrapped text; each font helper changes one feature of the current
 * font and returns the label, so calls can be chained.
 */
#include "app/WrappedLabel.h"

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    // Plain text, so characters that look like markup are shown as typed.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

WrappedLabel* WrappedLabel::bold() {
    QFont changed = font();
    changed.setBold(true);
    setFont(changed);
    return this;
}

WrappedLabel* WrappedLabel::italic() {
    QFont changed = font();
    changed.setItalic(true);
    setFont(changed);
    return this;
}

WrappedLabel* WrappedLabel::styled(TextStyle style) {
    TextStyles::apply(this, style);
    return this;
}

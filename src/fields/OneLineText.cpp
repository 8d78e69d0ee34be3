/*
 * Acts as a line-edit validator that never refuses input: validate rewrites each line break into a
 * blank through joined and moves the cursor to match.
 */
#include "fields/OneLineText.h"

#include <QLineEdit>

namespace {

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

} // namespace

OneLineText::OneLineText(QObject* parent)
    : QValidator(parent) {}

QString OneLineText::joined(QString text) {
    // CR LF is replaced first, so the pair becomes one blank rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text) {
        if (isLineBreak(c)) {
            c = u' ';
        }
    }
    return text;
}

void OneLineText::apply(QLineEdit* field) {
    field->setValidator(new OneLineText(field));
}

QValidator::State OneLineText::validate(QString& input, int& position) const {
    const QString before = input.left(position);
    input = joined(input);
    // A CR LF before the cursor became one blank.
    position = int(joined(before).size());
    return Acceptable;
}

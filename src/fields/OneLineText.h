// A name is one line of text: a line break typed, pasted or dropped into a
// name field becomes a blank, so no list row of names shows two lines. As a
// validator of a line edit, it rewrites what the user types or pastes before
// the field reports the edit (a line edit keeps pasted line breaks, showing
// them as blanks).
//
//     OneLineText::apply(nameField);
#pragma once

#include <QValidator>

class QLineEdit;

class OneLineText final : public QValidator {
    Q_OBJECT
public:
    explicit OneLineText(QObject* parent = nullptr);

    // `text` with each line break (CR LF, CR, LF, vertical tab, form feed,
    // NEL, line and paragraph separators) replaced by one blank.
    static QString joined(QString text);
    // Makes `field` keep its text on one line.
    static void apply(QLineEdit* field);

    State validate(QString& input, int& position) const override;
};

#pragma once

#include <QString>

class GrowingTextEdit;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// Pieces the record forms share.
class FormParts {
public:
    // The "Enable" switch, with its accessibility label and `hint`.
    static QCheckBox* enableSwitch(const QString& hint, QWidget* parent);
    // A single-line text field titled `title` with a prompt and a hint,
    // whose text stays on one line (OneLineText).
    static QLineEdit* textField(const QString& title, const QString& prompt, const QString& hint,
                                QWidget* parent);
    // The "Name" field of a Macro or a panel, with the prompt "Required" and
    // `hint`: one paragraph that grows downwards as it wraps.
    static GrowingTextEdit* nameField(const QString& hint, QWidget* parent);
    // The top of a record form: the switch at the trailing edge, 5 pixels
    // below it the labelled fields, and 15 below those a group box without a
    // title around the member list. The caller adds what follows.
    static QVBoxLayout* recordForm(QWidget* form, QCheckBox* enable, QLayout* fields,
                                   QWidget* members);
    // A form layout whose fields take the width left by their labels.
    static QFormLayout* fields();
    // A note that wraps over as many lines as it needs.
    static QLabel* note(const QString& text, QWidget* parent);
};

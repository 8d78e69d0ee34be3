#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

// Pieces the record forms share.
class FormParts {
public:
    // The "Enable" switch, with its accessibility label and `hint`.
    static QCheckBox* enableSwitch(const QString& hint, QWidget* parent);
    // A row holding `widget` at the trailing edge.
    static QLayout* trailing(QWidget* widget);
    // A single-line text field titled `title` with a prompt and a hint.
    static QLineEdit* textField(const QString& title, const QString& prompt, const QString& hint,
                                QWidget* parent);
    // A group box without a title around `content`.
    static QGroupBox* box(QWidget* content, QWidget* parent);
    // A note that wraps over as many lines as it needs.
    static QLabel* note(const QString& text, QWidget* parent);
};

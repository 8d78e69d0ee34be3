// The pieces a form's sections are built from: a heading, and under it a
// group box without a title that holds the section's rows (a record form's
// member list among them). The form places them, and may put several boxes
// under one heading.
#pragma once

class QFont;
class QGroupBox;
class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

class FormSection {
public:
    struct Box {
        QGroupBox* box;
        QVBoxLayout* rows;
    };

    // A plain-text heading in `font`.
    static QLabel* heading(const QString& text, const QFont& font);
    // A group box without a title, and the layout its rows go into.
    static Box box(QWidget* parent = nullptr);
};

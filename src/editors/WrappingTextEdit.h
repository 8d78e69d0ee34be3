#pragma once

#include <QPlainTextEdit>

// A plain text field that wraps its text and grows with it, from two lines
// up to a limit, beyond which it scrolls. Tab moves the focus on, as in the
// single-line fields around it.
class WrappingTextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit WrappingTextEdit(QWidget* parent = nullptr, int maximumLines = 8);

private:
    void fitHeight();

    int m_maximumLines;
};

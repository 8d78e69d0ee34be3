// A multi-line plain text field that grows with its text, from two lines up
// to a limit, and scrolls beyond it. Tab moves the focus on instead of
// typing a tab, as in the single-line fields around it.
#pragma once

#include <QPlainTextEdit>

class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget* parent = nullptr, int maximumLines = 8);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int m_maximumLines;
};

// A multi-line plain text field that grows with its text, from its fewest
// lines up to a limit, and scrolls beyond it. Tab moves the focus on instead
// of typing a tab, as in the single-line fields around it.
//
// A one-paragraph field (a name) starts at one line and grows only as its
// text wraps: Return types nothing, and a line break pasted or dropped into
// it becomes a blank (OneLineText).
#pragma once

#include <QPlainTextEdit>

class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget* parent = nullptr, int maximumLines = 8);

    void setOneParagraph(bool oneParagraph);
    bool isOneParagraph() const { return m_oneParagraph; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void fitHeight();
    // The lines the text takes at the field's width, as the field wraps it.
    int wrappedLines() const;

    int m_maximumLines;
    bool m_oneParagraph = false;
};

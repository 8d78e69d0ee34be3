// One failure, in red, after a warning symbol. The text is plain (a device's
// or the network's words are never read as markup), wraps within the width it
// is given (WrappingText) and can be selected and copied.
#pragma once

#include <QWidget>

class QLabel;
class WrappingText;

class FailureLine : public QWidget {
    Q_OBJECT
public:
    explicit FailureLine(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_symbol;
    WrappingText* m_text = nullptr;
};

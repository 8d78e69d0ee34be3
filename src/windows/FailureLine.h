// One failure, in red, after a warning symbol. The text is plain (a device's
// or the network's words are never read as markup) and can be selected and
// copied.
#pragma once

#include <QWidget>

class QLabel;

class FailureLine : public QWidget {
    Q_OBJECT
public:
    explicit FailureLine(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_symbol;
    QLabel* m_text;
};

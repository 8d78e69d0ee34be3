// What a window shows in place of content that is not there: a large symbol
// in the secondary colour, a bold title and a secondary description, centred.
#pragma once

#include <QWidget>

class QLabel;

class ContentUnavailableView : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const QString& symbol, const QString& title, const QString& description,
                           QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    QString symbol() const;

private:
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
};

// A band across the top of a window for messages that need the user's
// attention but no answer (nothing modal): per message a warning symbol, the
// text (plain, wrapping, selectable) and, where the message may be put away, a
// "Dismiss" button. Hidden while it has no message. A new message is announced
// to screen readers.
#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QVBoxLayout;

class NoticeBar : public QFrame {
    Q_OBJECT
public:
    struct Entry {
        // Names the message in dismissed().
        int key = 0;
        QString text;
        bool dismissible = false;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit NoticeBar(QWidget* parent = nullptr);

    void setEntries(const QList<Entry>& entries);
    QList<Entry> entries() const { return m_entries; }

signals:
    void dismissed(int key);

private:
    QWidget* makeRow(const Entry& entry);

    QVBoxLayout* m_layout;
    QList<Entry> m_entries;
    QList<QWidget*> m_rows;
};

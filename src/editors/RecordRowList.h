#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class DBEntity;
class QVBoxLayout;
class RecordRow;

// A column of rows, one per record, that follows a list worked out anew on
// every change: a record keeps its row (and the keyboard focus in it) while
// it stays listed, a new record gets a new row, and the row of a record no
// longer listed goes at once from view and later from memory, so that a
// signal of that very row may be what brought the change.
class RecordRowList final : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<RecordRow*(DBEntity& record)>;

    RecordRowList(int spacing, Factory makeRow, QWidget* parent = nullptr);

    // Shows one row per record, in this order, and refreshes every row.
    void setRecords(const QList<DBEntity*>& records);

    QList<RecordRow*> rows() const { return m_order; }
    RecordRow* rowOf(const DBEntity* record) const { return m_rows.value(record); }

private:
    void followFocusChain();

    Factory m_makeRow;
    QVBoxLayout* m_layout;
    QHash<const DBEntity*, RecordRow*> m_rows;
    QList<RecordRow*> m_order;
};

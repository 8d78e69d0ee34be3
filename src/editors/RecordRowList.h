#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class DBEntity;
class QVBoxLayout;
class RecordRow;

// A column of rows, one per record, that follows a list worked out anew on
// every change: a record keeps its row (and the keyboard focus in it) while
// it stays listed, a new record gets a new row, and the row of a record no
// longer listed goes at once from view and later from memory, so that a
// signal of that very row may be what brought the change. A list can keep
// the keyboard focus when the focused row goes (keepFocusIn).
class RecordRowList final : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<RecordRow*(DBEntity& record)>;

    RecordRowList(int spacing, Factory makeRow, QWidget* parent = nullptr);

    // Shows one row per record, in this order, and refreshes every row.
    void setRecords(const QList<DBEntity*>& records);

    QList<RecordRow*> rows() const { return m_order; }
    RecordRow* rowOf(const DBEntity* record) const { return m_rows.value(record); }

    // From now on the keyboard focus stays in the list when the row that
    // holds it goes: it moves to the same control of the next row, else of
    // the previous row, else to `fallback` (the list's owner).
    void keepFocusIn(QWidget* fallback) { m_focusFallback = fallback; }

private:
    void followFocusChain();
    // Where the focus goes when the rows not in `listed` go, or nullptr to
    // leave it alone.
    QWidget* focusSuccessor(const QSet<const DBEntity*>& listed) const;

    Factory m_makeRow;
    QVBoxLayout* m_layout;
    QHash<const DBEntity*, RecordRow*> m_rows;
    QList<RecordRow*> m_order;
    QWidget* m_focusFallback = nullptr;
};

#pragma once

// What the contexts of one container found in the store that they cannot use
// (DBRowProblem), each reported once for the container's life, that is once per
// launch: whoever reports it to the user listens to found(), and a listener
// that comes later reads problems().

#include "model/DBRowProblem.h"

#include <QList>
#include <QObject>
#include <QSet>

class DBStoreProblems : public QObject {
    Q_OBJECT
public:
    // Records the problem and emits found(); one already known (same row and
    // column) is ignored.
    void report(const DBRowProblem& problem);

    QList<DBRowProblem> problems() const { return m_problems; }
    // The rows of an entity that are left out.
    qsizetype unreadableRowCount(DBEntityKind entity) const;

signals:
    void found(const DBRowProblem& problem);

private:
    QList<DBRowProblem> m_problems;
    QSet<QString> m_known;
};

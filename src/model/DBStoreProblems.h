#pragma once

// What the contexts of one container found in the store that they cannot use
// (DBRowProblem) and the reads of it that failed, each reported once for the
// container's life, that is once per launch: whoever reports them to the user
// listens to found() and readFailed(), and a listener that comes later reads
// problems() and readFailures().

#include "model/DBError.h"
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

    // A read of the store itself failed (an I/O error, a store gone), so that
    // some records may be missing from what was read. Records it and emits
    // readFailed(); one already known (same description) is ignored.
    void reportReadFailure(const DBError& error);
    QList<DBError> readFailures() const { return m_readFailures; }

signals:
    void found(const DBRowProblem& problem);
    void readFailed(const DBError& error);

private:
    QList<DBRowProblem> m_problems;
    QSet<QString> m_known;
    QList<DBError> m_readFailures;
};

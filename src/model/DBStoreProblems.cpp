/*
 * Keeps each store problem once and announces it. report keys a row problem by entity, row and
 * column, stores it and emits found(). reportReadFailure does the same for read failures, keyed by
 * their description. unreadableRowCount counts the stored whole-row problems of one entity.
 */
#include "model/DBStoreProblems.h"

#include "model/DBSchemaV1.h"

#include <algorithm>

QString DBRowProblem::text() const {
    return QStringLiteral("%1 row %2, column %3, value %4: %5")
        .arg(QLatin1StringView(DBSchemaV1::entityName(entity)))
        .arg(row)
        .arg(column, value, why);
}

void DBStoreProblems::report(const DBRowProblem& problem) {
    // A row is left out once, whichever of its values is found first; each
    // link of a row that is read counts on its own.
    const bool wholeRow = problem.kind == DBRowProblem::Kind::unreadableRow;
    // A whole-row problem leaves the column part empty: entity 2, row 7 gives "2/7/". That key
    // differs from "2/7/name", so a column problem of the same row is still recorded separately.
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(static_cast<int>(problem.entity))
                            .arg(problem.row)
                            .arg(wholeRow ? QString() : problem.column);
    if (m_known.contains(key)) {
        return;
    }
    m_known.insert(key);
    m_problems.append(problem);
    emit found(problem);
}

qsizetype DBStoreProblems::unreadableRowCount(DBEntityKind entity) const {
    return std::count_if(m_problems.cbegin(), m_problems.cend(), [entity](const DBRowProblem& p) {
        return p.kind == DBRowProblem::Kind::unreadableRow && p.entity == entity;
    });
}

void DBStoreProblems::reportReadFailure(const DBError& error) {
    // Linear scan by description text; two failures with different codes but equal descriptions
    // count as one.
    const bool known =
        std::any_of(m_readFailures.cbegin(), m_readFailures.cend(),
                    [&error](const DBError& e) { return e.description == error.description; });
    if (known) {
        return;
    }
    m_readFailures.append(error);
    emit readFailed(error);
}

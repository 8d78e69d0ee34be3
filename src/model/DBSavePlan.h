#pragma once

// One save of a context (internal to the model library): which pending objects
// are inserted, changed or deleted, whether their links can be stored, the
// statements that write them in one transaction, and what the context's
// objects learn afterwards (their rows, what is no longer pending).
//
// Each object is written by one statement. A statement the store refuses (a
// unique or foreign-key rule) is backed out by SQLite alone, with whatever it
// cascaded, and the transaction goes on: that object stays pending and the
// others are stored. Any other failure (busy, I/O, a full disk) may have ended
// the transaction already, so the whole save is rolled back and every change
// stays pending. Each statement is prepared once (the store keeps it for
// later saves) and reused for every object it writes.

#include "model/DBEntity.h"
#include "model/DBError.h"
#include "model/DBSaveFailure.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>

#include <array>
#include <chrono>
#include <optional>

class DBModelContext;
class DBStore;
struct DBEntityInfo;

class DBSavePlan {
public:
    // What the save stored, for the context's other contexts and observers.
    struct Outcome {
        QList<DBEntity*> updated;
        QList<DBEntity*> deleted;
        // The changes that stay pending, and why: all of them when the whole
        // transaction failed (nothing was stored).
        DBSaveFailures failures;
        bool wroteSomething = false;
    };

    // Plans the save of `context`'s pending objects into `store`.
    DBSavePlan(DBModelContext& context, DBStore& store);

    // Writes the plan in one transaction and, once it is committed, updates the
    // context's objects. `lockWait` is how long to wait for another program's
    // write lock before giving up with DBError::Kind::busy.
    Outcome write(std::chrono::milliseconds lockWait);

private:
    enum class StatementKind : quint8 { insert, update, remove };

    // A failure of the whole transaction: every change stays pending.
    Outcome failAll(const DBError& error) const;
    std::optional<DBError> begin(std::chrono::milliseconds lockWait);
    void finishStatements();
    void rollBack();

    // Why the object's links in `links` (bits of DBStoreMapping::columnBit)
    // cannot be stored now.
    std::optional<DBError> linkProblem(const DBEntity& object, quint64 links) const;
    // The statement of that kind for the entity (and, for an update, the set of
    // columns), from the store's prepared statements; null when it cannot be
    // prepared (m_abort says why).
    QSqlQuery* statement(StatementKind kind, const DBEntity& object, quint64 columns);
    void bindLink(QSqlQuery& q, int position, const DBEntity& object, size_t slot) const;

    // Writes one object; false when it was not stored (a failure was recorded,
    // or the save must stop: m_abort).
    bool insertOne(DBEntity* object);
    bool updateOne(DBEntity* object);
    bool deleteOne(DBEntity* object);
    // Runs a bound statement; a refusal of the store is the object's failure,
    // anything else ends the save. `what` ("Cannot ... the %1", the entity's
    // word) heads the failure's text, made only when there is a failure.
    bool run(QSqlQuery& q, DBEntity* object, const char* what);
    void fail(DBEntity* object, DBError error);

    void applyToObjects(const Outcome& outcome);

    DBModelContext& m_context;
    DBStore& m_store;
    QList<DBEntity*> m_deletes;
    std::array<QList<DBEntity*>, dbEntityKindCount> m_inserts;
    QList<DBEntity*> m_updates;

    // The statements this save has run (with their keys in the store),
    // finished when it ends.
    QHash<QSqlQuery*, quint64> m_used;
    QHash<const DBEntity*, qint64> m_newRows;
    DBSaveFailures m_failures;
    QSet<const DBEntity*> m_failed;
    std::optional<DBError> m_abort;
};

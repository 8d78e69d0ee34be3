#include "model/DBSavePlan.h"

#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStore.h"
#include "model/DBStoreMapping.h"

#include <QSqlError>

#include <algorithm>

namespace {

QLatin1StringView word(DBEntityKind kind) {
    return QLatin1StringView(DBSchemaV1::entityWord(kind));
}

// "Cannot ... the %1" for an entity, as a failure's text begins.
QString failureText(const char* what, DBEntityKind kind) {
    return QString::fromLatin1(what).arg(word(kind));
}

} // namespace

DBSavePlan::DBSavePlan(DBModelContext& context, DBStore& store)
    : m_context(context)
    , m_store(store) {
    for (DBEntity* object : std::as_const(context.m_pending)) {
        if (object->m_deleted) {
            // An object deleted before it was ever stored has nothing to remove.
            if (object->m_row > 0) {
                m_deletes.append(object);
            }
        } else if (object->m_row < 0) {
            m_inserts[static_cast<size_t>(object->m_kind)].append(object);
        } else {
            m_updates.append(object);
        }
    }
}

DBSavePlan::Outcome DBSavePlan::failAll(const DBError& error) const {
    Outcome outcome;
    for (DBEntity* object : std::as_const(m_context.m_pending)) {
        if (!object->m_deleted || object->m_row > 0) {
            outcome.failures.append({object, error});
        }
    }
    return outcome;
}

std::optional<DBError> DBSavePlan::begin(std::chrono::milliseconds lockWait) {
    m_store.trimStatements();
    // A transaction SQLite left open after an earlier failure would refuse BEGIN.
    if (m_store.inTransaction()) {
        rollBack();
    }
    // Only the write lock is waited for, and only as long as the caller allows:
    // a window's automatic save gives up at once and tries again later.
    m_store.setLockWait(lockWait);
    QSqlQuery q(m_store.database());
    const bool begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_store.setLockWait(m_store.readLockWait());
    if (!begun) {
        return DBStore::classify(q.lastError(), QStringLiteral("Cannot begin saving"));
    }
    return std::nullopt;
}

void DBSavePlan::finishStatements() {
    for (auto it = m_used.keyBegin(); it != m_used.keyEnd(); ++it) {
        (*it)->finish();
    }
}

void DBSavePlan::rollBack() {
    finishStatements();
    QSqlQuery q(m_store.database());
    // Fails only when SQLite has already rolled the transaction back itself.
    if (!q.exec(QStringLiteral("ROLLBACK")) && m_store.inTransaction()) {
        qWarning("DBSavePlan: the transaction could not be rolled back: %s",
                 qPrintable(q.lastError().text()));
    }
}

std::optional<DBError> DBSavePlan::linkProblem(const DBEntity& object, quint64 links) const {
    const DBEntityInfo& info = DBStoreMapping::info(object.m_kind);
    for (size_t slot = 0; slot < info.toOne.size(); ++slot) {
        if ((links & (quint64(1) << slot)) == 0) {
            continue;
        }
        const DBEntity::ToOneSlot& s = object.m_toOne[slot];
        // An unresolved link keeps the row it was read with.
        if (!s.resolved) {
            continue;
        }
        const DBToOneInfo& link = info.toOne[slot];
        const DBEntity* target = s.target;
        const char* why = nullptr;
        if (target == nullptr) {
            why = link.required ? "its %1 is missing" : nullptr;
        } else if (target->m_context != &m_context || target->m_deleted) {
            why = "its %1 was deleted";
        } else if (target->m_row < 0 && !m_newRows.contains(target)) {
            why = "its %1 could not be saved";
        }
        if (why != nullptr) {
            return DBError{DBError::Kind::validationFailed,
                           QString::fromLatin1(why).arg(word(link.target))};
        }
    }
    return std::nullopt;
}

QSqlQuery* DBSavePlan::statement(StatementKind kind, const DBEntity& object, quint64 columns) {
    const quint64 key = (quint64(kind) << 60) | (quint64(object.m_kind) << 56) |
                        (columns & ((quint64(1) << 56) - 1));
    QSqlQuery* q = m_store.statement(
        key,
        [&] {
            switch (kind) {
            case StatementKind::insert:
                return DBStoreMapping::insertSql(object.m_kind);
            case StatementKind::update:
                return DBStoreMapping::updateSql(object.m_kind, columns);
            case StatementKind::remove:
                break;
            }
            return DBStoreMapping::deleteSql(object.m_kind);
        },
        m_abort);
    if (q != nullptr && !m_used.contains(q)) {
        m_used.insert(q, key);
    }
    return q;
}

void DBSavePlan::bindLink(QSqlQuery& q, int position, const DBEntity& object, size_t slot) const {
    const DBEntity::ToOneSlot& s = object.m_toOne[slot];
    const DBEntity* target = s.resolved ? s.target : nullptr;
    qint64 row = s.resolved ? 0 : s.storedRow;
    if (target != nullptr) {
        row = target->m_row > 0 ? target->m_row : m_newRows.value(target, 0);
    }
    q.bindValue(position, row > 0 ? QVariant(row) : QVariant(QMetaType::fromType<qlonglong>()));
}

void DBSavePlan::fail(DBEntity* object, DBError error) {
    m_failures.append({object, std::move(error)});
    m_failed.insert(object);
}

bool DBSavePlan::run(QSqlQuery& q, DBEntity* object, const char* what) {
    if (q.exec()) {
        return true;
    }
    DBError error = DBStore::classify(q.lastError(), failureText(what, object->m_kind));
    // The driver may have finalized a statement that failed: prepared anew.
    m_store.forgetStatement(m_used.take(&q));
    // SQLite backs out only the refused statement and keeps the transaction;
    // after anything else the transaction may be gone, and with it what this
    // save wrote so far.
    if (error.kind == DBError::Kind::constraintViolation && m_store.inTransaction()) {
        fail(object, std::move(error));
    } else {
        m_abort = std::move(error);
    }
    return false;
}

bool DBSavePlan::insertOne(DBEntity* object) {
    if (auto problem = linkProblem(*object, DBStoreMapping::allColumns)) {
        fail(object, *problem);
        return false;
    }
    QSqlQuery* q = statement(StatementKind::insert, *object, DBStoreMapping::allColumns);
    if (q == nullptr) {
        return false;
    }
    const DBEntityInfo& info = DBStoreMapping::info(object->m_kind);
    int position = 0;
    for (size_t slot = 0; slot < info.toOne.size(); ++slot) {
        bindLink(*q, position++, *object, slot);
    }
    for (const DBFieldInfo& f : info.fields) {
        q->bindValue(position++, f.get(*object));
    }
    if (!run(*q, object, "Cannot store the new %1")) {
        return false;
    }
    m_newRows.insert(object, q->lastInsertId().toLongLong());
    return true;
}

bool DBSavePlan::updateOne(DBEntity* object) {
    const quint64 columns = object->m_changedColumns;
    if (columns == 0) {
        return true;
    }
    if (auto problem = linkProblem(*object, columns)) {
        fail(object, *problem);
        return false;
    }
    QSqlQuery* q = statement(StatementKind::update, *object, columns);
    if (q == nullptr) {
        return false;
    }
    const DBEntityInfo& info = DBStoreMapping::info(object->m_kind);
    int position = 0;
    for (size_t slot = 0; slot < info.toOne.size(); ++slot) {
        if (columns & (quint64(1) << slot)) {
            bindLink(*q, position++, *object, slot);
        }
    }
    for (size_t n = 0; n < info.fields.size(); ++n) {
        if (columns & (quint64(1) << (DBStoreMapping::toOneBits + n))) {
            q->bindValue(position++, info.fields[n].get(*object));
        }
    }
    q->bindValue(position, object->m_row);
    const char* what = "Cannot store the change to the %1";
    if (!run(*q, object, what)) {
        return false;
    }
    // No row matched: another program deleted it while it was shown here. The
    // change is not stored, and must not be reported as stored.
    if (q->numRowsAffected() == 0) {
        fail(object, {DBError::Kind::rowGone,
                      QStringLiteral("%1: the %2 is no longer in the store")
                          .arg(failureText(what, object->m_kind), word(object->m_kind))});
        return false;
    }
    return true;
}

bool DBSavePlan::deleteOne(DBEntity* object) {
    QSqlQuery* q = statement(StatementKind::remove, *object, 0);
    if (q == nullptr) {
        return false;
    }
    q->bindValue(0, object->m_row);
    // A row that is gone already is as deleted as the user asked.
    return run(*q, object, "Cannot delete the %1");
}

DBSavePlan::Outcome DBSavePlan::write(std::chrono::milliseconds lockWait) {
    Outcome outcome;
    // Objects made and deleted again before any save leave nothing to write:
    // they need no transaction, nor the write lock another program may hold.
    if (m_updates.isEmpty() && m_deletes.isEmpty() &&
        std::all_of(m_inserts.cbegin(), m_inserts.cend(),
                    [](const QList<DBEntity*>& kind) { return kind.isEmpty(); })) {
        applyToObjects(outcome);
        return outcome;
    }
    if (auto error = begin(lockWait)) {
        return failAll(*error);
    }
    // Writes each object; false once the whole save must stop.
    const auto writeAll = [this](const QList<DBEntity*>& objects,
                                 bool (DBSavePlan::*one)(DBEntity*), QList<DBEntity*>* stored) {
        for (DBEntity* object : objects) {
            if ((this->*one)(object)) {
                if (stored != nullptr) {
                    stored->append(object);
                }
            } else if (m_abort) {
                return false;
            }
        }
        return true;
    };
    bool whole = true;
    // The schema's order inserts every target before the objects that refer to it.
    for (DBEntityKind kind : DBSchemaV1::models) {
        whole = whole &&
                writeAll(m_inserts[static_cast<size_t>(kind)], &DBSavePlan::insertOne, nullptr);
    }
    // Deletes come last: the store's own cascades follow the stored references, so
    // an object moved away from a deleted one in this save must be stored with its
    // new reference first, or the cascade would take it along.
    whole = whole && writeAll(m_updates, &DBSavePlan::updateOne, &outcome.updated) &&
            writeAll(m_deletes, &DBSavePlan::deleteOne, &outcome.deleted);
    if (!whole) {
        rollBack();
        return failAll(*m_abort);
    }
    finishStatements();
    QSqlQuery commit(m_store.database());
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const DBError error =
            DBStore::classify(commit.lastError(), QStringLiteral("Cannot commit the save"));
        rollBack();
        return failAll(error);
    }
    outcome.failures = m_failures;
    outcome.wroteSomething =
        !m_newRows.isEmpty() || !outcome.updated.isEmpty() || !outcome.deleted.isEmpty();
    applyToObjects(outcome);
    return outcome;
}

void DBSavePlan::applyToObjects(const Outcome& outcome) {
    // Stored: the objects take their rows and lose their pending state; what
    // failed stays pending, with its changed columns, for the next save.
    auto& registry = m_context.m_registry;
    const bool wasCurrent = m_store.generation() == m_context.m_knownGeneration;
    for (auto it = m_newRows.cbegin(); it != m_newRows.cend(); ++it) {
        DBEntity* object = const_cast<DBEntity*>(it.key());
        object->m_row = it.value();
        registry[static_cast<size_t>(object->m_kind)].byRow.insert(object->m_row, object);
    }
    for (DBEntity* object : outcome.deleted) {
        registry[static_cast<size_t>(object->m_kind)].byRow.remove(object->m_row);
    }
    QList<DBEntity*> stillPending;
    std::array<QSet<const DBEntity*>, dbEntityKindCount> gone;
    for (DBEntity* object : std::as_const(m_context.m_pending)) {
        if (m_failed.contains(object)) {
            stillPending.append(object);
            continue;
        }
        object->m_changed = false;
        object->m_changedColumns = 0;
        if (object->m_deleted) {
            gone[static_cast<size_t>(object->m_kind)].insert(object);
        }
    }
    m_context.m_pending = stillPending;
    // One pass over each entity's objects, however many of them went.
    for (size_t kind = 0; kind < gone.size(); ++kind) {
        if (!gone[kind].isEmpty()) {
            auto& objects = registry[kind].objects;
            objects.erase(std::remove_if(objects.begin(), objects.end(),
                                         [&](const DBEntity* o) { return gone[kind].contains(o); }),
                          objects.end());
        }
    }
    if (outcome.wroteSomething) {
        m_store.bumpGeneration();
        if (wasCurrent) {
            // Nothing new to read: this save is the only change since.
            m_context.m_knownGeneration = m_store.generation();
            for (auto& reg : registry) {
                if (reg.loadedGeneration == m_store.generation() - 1) {
                    reg.loadedGeneration = m_context.m_knownGeneration;
                }
            }
        }
    }
}

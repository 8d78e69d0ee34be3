/*
 * Keeps one context's objects: a registry per entity kind lists them in load order and maps stored
 * rows to them, m_owned owns them, and materialize reads rows lazily whenever a fetch, a link or a
 * relationship needs them. entityWritten marks changed columns and queues the object in m_pending;
 * save hands the pending objects to DBSavePlan and then lets the container's other contexts merge
 * the saved rows. A store generation number tells a context that another one saved, which drops
 * its record of relationships already read. An optional single-shot timer saves pending changes
 * automatically.
 */
#include "model/DBModelContext.h"

#include "model/DBModelContainer.h"
#include "model/DBSavePlan.h"
#include "model/DBSchemaV1.h"
#include "model/DBStore.h"
#include "model/DBStoreMapping.h"
#include "model/DBStoreProblems.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

DBError closedError() {
    return {DBError::Kind::closed, QStringLiteral("The store is closed.")};
}

// Packs owner row, entity kind and relationship index into one key: the row from bit 6 up, the
// kind in bits 2 to 5, the index in bits 0 and 1, so keys stay distinct only while kinds are below
// 16 and indexes below 4. Example: row 3, kind 1, relationship 2 gives 192 | 4 | 2 = 198.
qint64 toManyKey(qint64 row, DBEntityKind kind, int relationship) {
    return (row << 6) | (static_cast<qint64>(kind) << 2) | relationship;
}

// Automatic saves that failed are tried again after this delay while changes remain.
constexpr int autosaveRetryMs = 5000;

} // namespace

// The generation is read once here, so a context made after other saves starts current. The quit
// handler saves pending edits while autosave is on, and setAutosaveEnabled runs last, after the
// timer is wired.
DBModelContext::DBModelContext(DBModelContainer* container, bool autosave, int autosaveDelayMs)
    : m_container(container)
    , m_autosaveDelayMs(autosaveDelayMs) {
    if (DBStore* store = openStore()) {
        m_knownGeneration = store->generation();
    }
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &DBModelContext::autosaveNow);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_autosave && hasChanges()) {
                autosaveNow();
            }
        });
    }
    setAutosaveEnabled(autosave);
}

// m_owned also holds objects deleted here or dropped by a merge, so every pointer handed out stays
// valid until this point.
DBModelContext::~DBModelContext() {
    m_autosaveTimer.stop();
    // Objects go before the signals they might still emit reach anyone.
    for (auto& object : m_owned) {
        DBStoreMapping::setContext(*object, nullptr);
    }
    m_owned.clear();
}

DBModelContainer* DBModelContext::container() const {
    return m_container.data();
}

// Returns null, and sets *error to the closed error when asked, both when the container is gone
// and when its store has closed; every read and save starts here.
DBStore* DBModelContext::openStore(std::optional<DBError>* error) {
    DBStore* store = m_container ? m_container->store() : nullptr;
    if (store == nullptr || !store->isOpen()) {
        if (error != nullptr) {
            *error = closedError();
        }
        return nullptr;
    }
    return store;
}

void DBModelContext::reportProblem(const DBRowProblem& problem) {
    if (m_container) {
        m_container->problems().report(problem);
    }
}

// Every failed read goes through here, so the container's problem list records it as well as the
// caller getting it.
DBError DBModelContext::readFailed(const QSqlError& sqlError) {
    DBError error = DBStore::classify(sqlError, QStringLiteral("Cannot read the store"));
    if (m_container) {
        m_container->problems().reportReadFailure(error);
    }
    return error;
}

// Values bind by position, in the order of the ? marks; the query comes back executed and
// forward-only, ready for next().
DBResult<QSqlQuery> DBModelContext::read(const QString& sql, const QVariantList& values) {
    std::optional<DBError> closed;
    DBStore* store = openStore(&closed);
    if (store == nullptr) {
        return *closed;
    }
    QSqlQuery q(store->database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        return readFailed(q.lastError());
    }
    for (qsizetype n = 0; n < values.size(); ++n) {
        q.bindValue(static_cast<int>(n), values.at(n));
    }
    if (!q.exec()) {
        return readFailed(q.lastError());
    }
    return q;
}

// Only the relationship record is cleared; objects in memory stay, and ensureAllLoaded notices the
// new generation by itself through loadedGeneration.
void DBModelContext::syncGeneration() {
    DBStore* store = openStore();
    if (store == nullptr || store->generation() == m_knownGeneration) {
        return;
    }
    // Another context saved: rows and relationships read so far may be incomplete.
    m_knownGeneration = store->generation();
    m_loadedToMany.clear();
}

void DBModelContext::setAutosaveEnabled(bool enabled) {
    m_autosave = enabled;
    if (!enabled) {
        m_autosaveTimer.stop();
    } else if (hasChanges()) {
        scheduleAutosave(m_autosaveDelayMs);
    }
}

// Example with a 1,000 ms delay: a timer with 4,000 ms left after a failed save restarts at 1,000,
// while one with 600 ms left keeps running.
void DBModelContext::scheduleAutosave(int delayMs) {
    // Coalesced: the first change starts the timer, later ones ride along; a change
    // after a failed save brings the retry forward.
    if (m_autosave && (!m_autosaveTimer.isActive() || m_autosaveTimer.remainingTime() > delayMs)) {
        m_autosaveTimer.start(delayMs);
    }
}

// The retry is armed only while autosave is on and the store is open, so a closed store does not
// fail again every five seconds.
void DBModelContext::autosaveNow() {
    m_autosaveTimer.stop();
    if (!hasChanges()) {
        return;
    }
    DBStatus status = save();
    if (!status) {
        emit autosaveFailed(status.error());
        // The changes stay pending; try again later.
        if (m_autosave && openStore() != nullptr) {
            m_autosaveTimer.start(autosaveRetryMs);
        }
    }
}

bool DBModelContext::hasChanges() const {
    return !m_pending.isEmpty();
}

// Takes ownership only on success; a refused object is destroyed when the parameter goes out of
// scope. Each of the three link slots must be empty or point to a live object of this context. The
// new object gets no byRow entry, having no stored row yet, and is queued as changed.
bool DBModelContext::insertEntity(std::unique_ptr<DBEntity> object) {
    if (!object || object->m_context != nullptr) {
        return false;
    }
    for (int slot = 0; slot < 3; ++slot) {
        DBEntity* target = DBStoreMapping::slot(*object, slot).target;
        if (target != nullptr && (target->m_context != this || target->m_deleted)) {
            qWarning("DBModelContext: refused an object that refers to an object of another "
                     "context, an object not inserted, or a deleted object");
            return false;
        }
    }
    DBEntity* raw = object.get();
    raw->m_context = this;
    raw->m_loadOrder = ++m_lastLoadOrder;
    m_registry[static_cast<size_t>(raw->m_kind)].objects.push_back(raw);
    m_owned.push_back(std::move(object));
    raw->m_changed = true;
    m_pending.append(raw);
    scheduleAutosave(m_autosaveDelayMs);
    emit objectInserted(raw);
    return true;
}

void DBModelContext::deleteObject(DBEntity* object) {
    if (object == nullptr || object->m_context != this || object->m_deleted) {
        return;
    }
    deleteRecursive(object);
}

// Marking the object deleted before visiting members stops the recursion when relationships lead
// back to it. Deleting an owner of two members marks the owner and then each member deleted, each
// announced through objectDeleted.
void DBModelContext::deleteRecursive(DBEntity* object) {
    if (object->m_deleted) {
        return;
    }
    // Members are collected first: reading them may load them from the store.
    const DBEntityInfo& info = DBStoreMapping::info(object->m_kind);
    QList<DBEntity*> members;
    for (int r = 0; r < static_cast<int>(info.toMany.size()); ++r) {
        members += toManyMembers(object, r);
    }
    object->m_deleted = true;
    if (!object->m_changed) {
        object->m_changed = true;
        m_pending.append(object);
    }
    scheduleAutosave(m_autosaveDelayMs);
    emit objectDeleted(object);
    for (DBEntity* member : members) {
        deleteRecursive(member);
    }
}

// The cache compares the property name's address, so repeated writes through the same Property
// constant skip the column lookup. A bit of 3 adds 0x8 to the changed columns; a name with no
// column bit marks every column.
void DBModelContext::entityWritten(DBEntity* object, const char* property) {
    // A cell or a field being edited writes one property again and again.
    if (property != m_lastWritten.property || object->m_kind != m_lastWritten.kind) {
        m_lastWritten = {property, object->m_kind,
                         DBStoreMapping::columnBit(object->m_kind, property)};
    }
    const int bit = m_lastWritten.bit;
    object->m_changedColumns |= bit < 0 ? DBStoreMapping::allColumns : (quint64(1) << bit);
    if (!object->m_changed) {
        object->m_changed = true;
        m_pending.append(object);
    }
    scheduleAutosave(m_autosaveDelayMs);
    emit objectChanged(object, property);
}

// A resolved slot answers from memory. Otherwise the target is looked up among loaded objects by
// stored row and read from the store only when absent; an empty read marks the row unusable and
// reports it once.
DBEntity* DBModelContext::resolveToOne(const DBEntity* owner, int slot) {
    const DBEntity::ToOneSlot& s = DBStoreMapping::slot(*owner, slot);
    if (s.resolved) {
        return s.target;
    }
    const DBToOneInfo& link = DBStoreMapping::info(owner->m_kind).toOne[static_cast<size_t>(slot)];
    const DBPersistentId targetId{link.target, s.storedRow};
    // A target that cannot be read leaves the link unresolved: it reads as absent
    // and keeps its stored row, which a save never overwrites unless it is set.
    if (m_unusableRows.contains(targetId)) {
        return nullptr;
    }
    Registry& reg = m_registry[static_cast<size_t>(link.target)];
    DBEntity* target = reg.byRow.value(s.storedRow, nullptr);
    if (target == nullptr) {
        auto loaded = materialize(link.target, QStringLiteral("\"pk\""), s.storedRow);
        if (!loaded) {
            // Left unresolved (reported where it failed): a later read tries again.
            return nullptr;
        }
        if (loaded.value().isEmpty()) {
            if (!m_unusableRows.contains(targetId)) {
                // Not in the store at all (written while its links were not checked).
                m_unusableRows.insert(targetId);
                reportProblem({DBRowProblem::Kind::missingLinkTarget, owner->m_kind, owner->m_row,
                               QString::fromLatin1(link.property), QString::number(s.storedRow),
                               QStringLiteral("names %1 row %2, which is not in the store")
                                   .arg(QLatin1StringView(DBSchemaV1::entityName(link.target)))
                                   .arg(s.storedRow),
                               link.target});
            }
            return nullptr;
        }
        target = loaded.value().first();
    }
    s.target = target;
    s.resolved = true;
    return target;
}

QList<DBEntity*> DBModelContext::toManyMembers(const DBEntity* owner, int relationship) {
    return toManyMembers(QList<const DBEntity*>{owner}, relationship);
}

// Members are read from the store once per owner and relationship until the generation changes,
// keyed by toManyKey; owners without a stored row skip that step. The answer then comes from
// memory only, so unsaved members count and deleted ones do not.
QList<DBEntity*> DBModelContext::toManyMembers(const QList<const DBEntity*>& owners,
                                               int relationship) {
    if (owners.isEmpty()) {
        return {};
    }
    const DBToManyInfo& rel =
        DBStoreMapping::info(owners.first()->m_kind).toMany[static_cast<size_t>(relationship)];
    syncGeneration();
    for (const DBEntity* owner : owners) {
        if (owner->m_row <= 0) {
            continue;
        }
        const qint64 key = toManyKey(owner->m_row, owner->m_kind, relationship);
        if (!m_loadedToMany.contains(key)) {
            const DBToOneInfo& inverse =
                DBStoreMapping::info(rel.target).toOne[static_cast<size_t>(rel.inverseSlot)];
            auto loaded =
                materialize(rel.target, DBStoreMapping::toOneColumn(inverse), owner->m_row);
            // A failure is reported where it happened; the members already in
            // memory are still listed, and a later read tries again.
            if (loaded) {
                m_loadedToMany.insert(key);
            }
        }
    }
    // One pass over the members' entity whatever the number of owners.
    QSet<const DBEntity*> ownerSet;
    QSet<qint64> ownerRows;
    if (owners.size() > 1) {
        for (const DBEntity* owner : owners) {
            ownerSet.insert(owner);
            if (owner->m_row > 0) {
                ownerRows.insert(owner->m_row);
            }
        }
    }
    const DBEntity* only = owners.first();
    QList<DBEntity*> out;
    for (DBEntity* candidate : m_registry[static_cast<size_t>(rel.target)].objects) {
        if (candidate->m_deleted) {
            continue;
        }
        const DBEntity::ToOneSlot& s = DBStoreMapping::slot(*candidate, rel.inverseSlot);
        // A resolved link compares the object itself, so an unsaved owner still finds members that
        // point to it; an unresolved one compares stored rows.
        bool points = false;
        if (owners.size() == 1) {
            points =
                s.resolved ? s.target == only : (only->m_row > 0 && s.storedRow == only->m_row);
        } else {
            points = s.resolved ? (s.target != nullptr && ownerSet.contains(s.target))
                                : (s.storedRow > 0 && ownerRows.contains(s.storedRow));
        }
        if (points) {
            out.append(candidate);
        }
    }
    return out;
}

// whereColumn is inserted into the SQL as text, while only the row is bound. Rows come in pk
// order, so new objects get load orders in row order. An object already registered for a row is
// returned in place of that row, and rows known to be unusable are skipped.
DBResult<QList<DBEntity*>>
DBModelContext::materialize(DBEntityKind kind, const QString& whereColumn, qint64 whereRow) {
    QString sql = DBStoreMapping::selectSql(kind);
    if (!whereColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(whereColumn);
    }
    sql += QStringLiteral(" ORDER BY \"pk\"");
    auto read = this->read(sql, whereColumn.isEmpty() ? QVariantList() : QVariantList{whereRow});
    if (!read) {
        return read.error();
    }
    QSqlQuery& q = read.value();
    Registry& reg = m_registry[static_cast<size_t>(kind)];
    QList<DBEntity*> out;
    bool loadedNew = false;
    std::optional<DBError> failure;
    while (q.next()) {
        const qint64 row = q.value(0).toLongLong();
        if (DBEntity* existing = reg.byRow.value(row, nullptr)) {
            // The object in memory wins: it may hold unsaved edits.
            out.append(existing);
            continue;
        }
        if (m_unusableRows.contains({kind, row})) {
            continue;
        }
        std::unique_ptr<DBEntity> object = DBStoreMapping::makeEmpty(kind);
        if (auto problem = DBStoreMapping::load(*object, q)) {
            // One row that cannot be read hides itself, not the others.
            m_unusableRows.insert({kind, row});
            reportProblem(*problem);
            continue;
        }
        DBEntity* raw = object.get();
        raw->m_context = this;
        raw->m_loadOrder = ++m_lastLoadOrder;
        reg.objects.push_back(raw);
        reg.byRow.insert(row, raw);
        m_owned.push_back(std::move(object));
        out.append(raw);
        loadedNew = true;
    }
    // A step error after some rows keeps the objects already made and announces them through
    // objectsLoaded before the error is returned.
    if (q.lastError().isValid() && !failure) {
        failure = readFailed(q.lastError());
    }
    if (loadedNew) {
        emit objectsLoaded(kind);
    }
    if (failure) {
        return *failure;
    }
    return out;
}

// loadedGeneration is set only after a full read succeeds, so a failed read is tried again on the
// next call.
DBStatus DBModelContext::ensureAllLoaded(DBEntityKind kind) {
    syncGeneration();
    Registry& reg = m_registry[static_cast<size_t>(kind)];
    if (reg.loadedGeneration == m_knownGeneration) {
        return dbSuccess();
    }
    auto loaded = materialize(kind, {}, 0);
    if (!loaded) {
        return loaded.error();
    }
    reg.loadedGeneration = m_knownGeneration;
    return dbSuccess();
}

// Counts rows whose link named link points at target but which are not in memory after a full
// load, that is, rows the store holds and this context could not read. columnBit doubles as the
// slot index because link slots take the lowest column bits. A target without a stored row has
// none.
DBResult<qsizetype> DBModelContext::countUnreadableLinksTo(const DBEntity& target,
                                                           DBEntityKind kind, const char* link) {
    const int slot = DBStoreMapping::columnBit(kind, link);
    const DBEntityInfo& info = DBStoreMapping::info(kind);
    if (slot < 0 || slot >= static_cast<int>(info.toOne.size()) ||
        info.toOne[static_cast<size_t>(slot)].target != target.m_kind) {
        // Zero would let the caller delete `target`, and with it what it cannot see.
        return DBError{DBError::Kind::validationFailed,
                       QStringLiteral("%1 is no link from the %2 to the %3")
                           .arg(QLatin1StringView(link),
                                QLatin1StringView(DBSchemaV1::entityWord(kind)),
                                QLatin1StringView(DBSchemaV1::entityWord(target.m_kind)))};
    }
    if (target.m_row <= 0) {
        return qsizetype(0);
    }
    // Every row that can be read is then in memory: a row the store holds and
    // memory does not is one that cannot be read.
    if (DBStatus loaded = ensureAllLoaded(kind); !loaded) {
        return loaded.error();
    }
    auto read = this->read(
        QStringLiteral("SELECT \"pk\" FROM \"%1\" WHERE %2 = ?")
            .arg(info.table, DBStoreMapping::toOneColumn(info.toOne[static_cast<size_t>(slot)])),
        {target.m_row});
    if (!read) {
        return read.error();
    }
    QSqlQuery& q = read.value();
    const Registry& reg = m_registry[static_cast<size_t>(kind)];
    qsizetype count = 0;
    while (q.next()) {
        if (!reg.byRow.contains(q.value(0).toLongLong())) {
            ++count;
        }
    }
    if (q.lastError().isValid()) {
        return readFailed(q.lastError());
    }
    return count;
}

// std::stable_sort keeps registry order, which is insert and load order, among objects every
// comparator ties. A negative fetchLimit is ignored; a limit of 0 returns an empty list.
DBResult<QList<DBEntity*>>
DBModelContext::fetchEntities(DBEntityKind kind, const EntityPredicate& predicate,
                              const std::vector<EntityComparator>& sortBy,
                              std::optional<qsizetype> fetchLimit) {
    DBStatus loaded = ensureAllLoaded(kind);
    if (!loaded) {
        return loaded.error();
    }
    QList<DBEntity*> out;
    // A copy: a predicate that follows relationships may read more rows meanwhile.
    const std::vector<DBEntity*> candidates = m_registry[static_cast<size_t>(kind)].objects;
    for (DBEntity* object : candidates) {
        if (!object->m_deleted && (!predicate || predicate(*object))) {
            out.append(object);
        }
    }
    if (!sortBy.empty()) {
        std::stable_sort(out.begin(), out.end(), [&sortBy](DBEntity* a, DBEntity* b) {
            for (const auto& compare : sortBy) {
                const int c = compare(*a, *b);
                if (c != 0) {
                    return c < 0;
                }
            }
            return false;
        });
    }
    if (fetchLimit && *fetchLimit >= 0 && out.size() > *fetchLimit) {
        out.resize(*fetchLimit);
    }
    return out;
}

// A closed store fails even with nothing pending, and allowsSave is checked only when there is
// something to write. The timer stops only on full success, so a partial failure leaves any armed
// retry running. Other contexts merge whatever was written even when some changes failed.
DBStatus DBModelContext::save(std::chrono::milliseconds lockWait) {
    std::optional<DBError> closed;
    DBStore* store = openStore(&closed);
    if (store == nullptr) {
        return *closed;
    }
    if (m_pending.isEmpty()) {
        return dbSuccess();
    }
    if (!m_container->configuration().allowsSave) {
        return DBError{DBError::Kind::validationFailed,
                       QStringLiteral("Saving is not allowed in this store configuration.")};
    }

    const DBSavePlan::Outcome outcome = DBSavePlan(*this, *store).write(lockWait);
    if (outcome.failures.isEmpty()) {
        m_autosaveTimer.stop();
    }
    if (outcome.wroteSomething && m_container) {
        SavedRows rows;
        for (const DBEntity* object : outcome.updated) {
            rows.updated.append(object->persistentId());
        }
        for (const DBEntity* object : outcome.deleted) {
            rows.deleted.append(object->persistentId());
        }
        // A copy of the list, so merging in other contexts cannot disturb this loop.
        const QList<QPointer<DBModelContext>> others = m_container->m_contexts;
        for (const QPointer<DBModelContext>& other : others) {
            if (other && other != this) {
                other->mergeSavedRows(rows);
            }
        }
    }
    if (outcome.failures.isEmpty()) {
        emit saved();
        return dbSuccess();
    }
    emit saveFailed(outcome.failures);
    // With three failures the result has the first failure's kind and reads "3 changes could not
    // be saved; the first: " followed by its description.
    const DBError& first = outcome.failures.first().error;
    if (outcome.failures.size() == 1) {
        return first;
    }
    return DBError{first.kind, QStringLiteral("%1 changes could not be saved; the first: %2")
                                   .arg(outcome.failures.size())
                                   .arg(first.description)};
}

// Deleted rows leave byRow and the registry list but stay in m_owned, so pointers already handed
// out remain valid; their pending changes are dropped. storeChanged is emitted even when no object
// here was affected.
void DBModelContext::mergeSavedRows(const SavedRows& rows) {
    // Objects with unsaved changes keep them: their changed columns are not
    // read, and their next save writes those columns only.
    for (const DBPersistentId& id : rows.updated) {
        DBEntity* object = m_registry[static_cast<size_t>(id.entity)].byRow.value(id.row, nullptr);
        if (object != nullptr && !object->m_deleted) {
            reloadObject(object);
        }
    }
    for (const DBPersistentId& id : rows.deleted) {
        Registry& reg = m_registry[static_cast<size_t>(id.entity)];
        DBEntity* object = reg.byRow.take(id.row);
        if (object == nullptr || object->m_deleted) {
            continue;
        }
        // The row is gone: the object is deleted here too, with nothing left to save.
        object->m_deleted = true;
        if (object->m_changed) {
            object->m_changed = false;
            m_pending.removeAll(object);
        }
        reg.objects.erase(std::remove(reg.objects.begin(), reg.objects.end(), object),
                          reg.objects.end());
        emit objectDeleted(object);
    }
    emit storeChanged();
}

// A vanished row is left alone here; deletions reach a context through rows.deleted instead.
void DBModelContext::reloadObject(DBEntity* object) {
    auto loaded = [&]() -> DBResult<std::unique_ptr<DBEntity>> {
        auto read = this->read(DBStoreMapping::selectSql(object->m_kind) +
                                   QStringLiteral(" WHERE \"pk\" = ?"),
                               {object->m_row});
        if (!read) {
            return read.error();
        }
        QSqlQuery& q = read.value();
        if (!q.next()) {
            return std::unique_ptr<DBEntity>();
        }
        std::unique_ptr<DBEntity> fresh = DBStoreMapping::makeEmpty(object->m_kind);
        if (auto problem = DBStoreMapping::load(*fresh, q)) {
            // Another program wrote a value this one cannot read: the object
            // keeps what it holds.
            reportProblem(*problem);
            return std::unique_ptr<DBEntity>();
        }
        return fresh;
    }();
    if (!loaded) {
        // Reported where it failed; the object keeps what it holds.
        return;
    }
    if (!loaded.value()) {
        return;
    }
    const DBEntity& fresh = *loaded.value();
    const DBEntityInfo& info = DBStoreMapping::info(object->m_kind);
    QList<const char*> changed;
    // Bit n below toOne.size() is link slot n, and fields start at toOneBits; a set bit is an
    // unsaved edit, so that column keeps the in-memory value.
    const quint64 kept = object->m_changedColumns;
    for (size_t slot = 0; slot < info.toOne.size(); ++slot) {
        if (kept & (quint64(1) << slot)) {
            continue;
        }
        DBEntity::ToOneSlot& mine = object->m_toOne[slot];
        // A resolved link is compared by its target's row, 0 when absent, an unresolved one by
        // stored row. A changed link is reset: a stored 0 is resolved at once as absent, any other
        // row is resolved on its next read.
        const qint64 current =
            mine.resolved ? (mine.target ? mine.target->m_row : 0) : mine.storedRow;
        const qint64 stored = fresh.m_toOne[slot].storedRow;
        if (current != stored) {
            mine.storedRow = stored;
            mine.target = nullptr;
            mine.resolved = stored == 0;
            changed.append(info.toOne[slot].property);
        }
    }
    for (size_t n = 0; n < info.fields.size(); ++n) {
        const DBFieldInfo& f = info.fields[n];
        if (kept & (quint64(1) << (DBStoreMapping::toOneBits + n))) {
            continue;
        }
        const QVariant value = f.get(fresh);
        if (value != f.get(*object)) {
            f.set(*object, value);
            changed.append(f.name);
        }
    }
    // Notices go out after every column is copied, so a listener sees the object fully refreshed.
    for (const char* property : std::as_const(changed)) {
        emit object->propertyChanged(property);
        emit objectChanged(object, property);
    }
}

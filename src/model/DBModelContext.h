#pragma once

// A model context: the in-memory objects of one container, with one object per
// stored row (so pointer equality is identity), unsaved changes, and saving.
//
//   DBModelContext& ctx = container->mainContext();
//   auto* device = ctx.create<DBSchemaV1::DBModelDevice>("PLC", "10.0.0.5", 502, 1);
//   auto* request = ctx.create<DBSchemaV1::DBModelRequest>(true, "R1", "Read inputs");
//   request->setDevice(device);
//   DBStatus saved = ctx.save();                        // or wait for automatic saving
//   auto found = ctx.fetch<DBSchemaV1::DBModelRequest>({.predicate = ...});
//   ctx.deleteObject(device);                           // cascades to its Requests
//
// The context owns its objects; pointers stay valid until the context is
// destroyed, also after a delete (the object then reports isDeleted()). Fetches and
// live queries include unsaved inserts and edits and leave out unsaved deletes.
// The main context saves itself about a second after a change and at quit. What
// another context saves reaches this context's unchanged objects at once.

#include "model/DBEntity.h"
#include "model/DBError.h"
#include "model/DBFetchDescriptor.h"
#include "model/DBRowProblem.h"
#include "model/DBSaveFailure.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;
class DBModelContainer;
class DBStore;

class DBModelContext : public QObject {
    Q_OBJECT
public:
    ~DBModelContext() override;

    DBModelContainer* container() const;

    // Takes ownership of a new object and inserts it. Its relationships must point
    // to objects of this context (else it is refused and nullptr returned).
    template <class T> T* insert(std::unique_ptr<T> object) {
        T* raw = object.get();
        return insertEntity(std::move(object)) ? raw : nullptr;
    }
    // Constructs with the entity's initialiser and inserts.
    template <class T, class... Args> T* create(Args&&... args) {
        return insert(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Deletes the object and, by the cascade rules, the members of its to-many
    // relationships; it disappears from relationships and queries at once, and
    // from the store at the next save.
    void deleteObject(DBEntity* object);

    // Writes every insert, change and delete in one transaction. A stored row is
    // written only in the columns that changed; a link is written only when it
    // was set. A change that cannot be stored (a missing required link, a value
    // the store refuses) stays pending while the others are stored; a failure of
    // the whole transaction (a busy or unwritable store) keeps every change
    // pending. Fails when anything stays pending, after saveFailed().
    //
    // Another program's write lock is waited for `lockWait` at the most: by
    // default not at all, so that a window never stops answering while another
    // program holds the store (the change stays pending and is tried again).
    DBStatus save(std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));
    bool hasChanges() const;

    template <class T> DBResult<QList<T*>> fetch(const DBFetchDescriptor<T>& descriptor = {}) {
        auto all = fetchEntities(T::kind, erasePredicate(descriptor.predicate),
                                 eraseComparators(descriptor.sortBy), descriptor.fetchLimit);
        if (!all) {
            return all.error();
        }
        QList<T*> out;
        out.reserve(all.value().size());
        for (DBEntity* e : all.value()) {
            out.append(static_cast<T*>(e));
        }
        return out;
    }
    template <class T> DBResult<qsizetype> fetchCount(const DBFetchDescriptor<T>& descriptor = {}) {
        auto all =
            fetchEntities(T::kind, erasePredicate(descriptor.predicate), {}, descriptor.fetchLimit);
        if (!all) {
            return all.error();
        }
        return all.value().size();
    }

    // The rows of `kind` in the store whose link `link` names `target` but that
    // no fetch lists, because they cannot be read. Deleting `target` would take
    // them along all the same (the store's cascade). Fails when `link` is no
    // link of `kind` to `target`'s entity.
    DBResult<qsizetype> countUnreadableLinksTo(const DBEntity& target, DBEntityKind kind,
                                               const char* link);

    // Type-erased form of fetch, for live queries.
    using EntityPredicate = std::function<bool(const DBEntity&)>;
    using EntityComparator = std::function<int(const DBEntity&, const DBEntity&)>;
    DBResult<QList<DBEntity*>> fetchEntities(DBEntityKind kind, const EntityPredicate& predicate,
                                             const std::vector<EntityComparator>& sortBy,
                                             std::optional<qsizetype> fetchLimit);

    // Automatic saving: a save shortly after a change (coalesced) and at quit.
    bool autosaveEnabled() const { return m_autosave; }
    void setAutosaveEnabled(bool enabled);

signals:
    // An object was inserted, deleted (also by a cascade) or one of its properties
    // changed (a write of the value it held is no change); `property` is null for
    // inserts and deletes.
    void objectInserted(DBEntity* object);
    void objectDeleted(DBEntity* object);
    void objectChanged(DBEntity* object, const char* property);
    // New rows were read from the store into this context.
    void objectsLoaded(DBEntityKind kind);
    // Another context of the container saved: its edits and deletes have been merged
    // into this context's objects that had no unsaved changes, and new rows can be
    // fetched.
    void storeChanged();
    // A save stored every change.
    void saved();
    // A save (explicit or automatic) could not store these changes; the other
    // changes of that save are stored.
    void saveFailed(const DBSaveFailures& failures);
    void autosaveFailed(const DBError& error);

private:
    friend class DBModelContainer;
    friend class DBEntity;
    friend class DBDependencyTracker;
    friend class DBSavePlan;

    DBModelContext(DBModelContainer* container, bool autosave, int autosaveDelayMs);

    template <class T>
    static EntityPredicate erasePredicate(const std::function<bool(const T&)>& p) {
        if (!p) {
            return {};
        }
        return [p](const DBEntity& e) {
            return p(static_cast<const T&>(e));
        };
    }
    template <class T>
    static std::vector<EntityComparator> eraseComparators(const std::vector<DBComparator<T>>& in) {
        std::vector<EntityComparator> out;
        for (const auto& c : in) {
            out.push_back([c](const DBEntity& a, const DBEntity& b) {
                return c(static_cast<const T&>(a), static_cast<const T&>(b));
            });
        }
        return out;
    }

    bool insertEntity(std::unique_ptr<DBEntity> object);
    void deleteRecursive(DBEntity* object);
    void entityWritten(DBEntity* object, const char* property);
    DBEntity* resolveToOne(const DBEntity* owner, int slot);
    QList<DBEntity*> toManyMembers(const DBEntity* owner, int relationship);
    // The members of several owners of one entity, in one pass over the members.
    QList<DBEntity*> toManyMembers(const QList<const DBEntity*>& owners, int relationship);
    DBStatus ensureAllLoaded(DBEntityKind kind);
    DBResult<QList<DBEntity*>> materialize(DBEntityKind kind, const QString& whereColumn,
                                           qint64 whereRow);
    void scheduleAutosave(int delayMs);
    void autosaveNow();
    void syncGeneration();
    struct SavedRows {
        QList<DBPersistentId> updated;
        QList<DBPersistentId> deleted;
    };
    void mergeSavedRows(const SavedRows& rows);
    void reloadObject(DBEntity* object);
    DBStore* openStore(std::optional<DBError>* error = nullptr);
    // Prepares and runs a read of the store, `values` bound in order; a
    // failure is reported (readFailed) and returned.
    DBResult<QSqlQuery> read(const QString& sql, const QVariantList& values);
    // Tells the container of a row or a link this context cannot use.
    void reportProblem(const DBRowProblem& problem);
    // A read of the store failed: tells the container (whose report reaches the
    // log and the windows, also for the reads behind a relationship getter that
    // cannot return a failure) and returns the failure for the caller.
    DBError readFailed(const QSqlError& sqlError);
    struct Registry {
        std::vector<DBEntity*> objects; // live and pending-delete objects, in load order
                                        // (ascending DBEntity::loadOrder())
        QHash<qint64, DBEntity*> byRow; // saved rows
        quint64 loadedGeneration = 0;   // store generation of the last full load (0: never)
    };

    QPointer<DBModelContainer> m_container;
    quint64 m_knownGeneration = 0; // store generation whose rows this context knows
    std::array<Registry, dbEntityKindCount> m_registry;
    quint64 m_lastLoadOrder = 0;
    // Every object this context ever owned; freed with the context so pointers held
    // by views stay valid after deletes.
    std::vector<std::unique_ptr<DBEntity>> m_owned;
    QSet<qint64> m_loadedToMany; // (row << 6 | kind << 2 | relationship) already read
    // Rows that cannot be read, and rows that links name but the store lacks:
    // never read again, never written.
    QSet<DBPersistentId> m_unusableRows;
    QList<DBEntity*> m_pending; // objects with unsaved changes, in order of first change
    // The column of the property written last (DBStoreMapping::columnBit).
    struct LastWritten {
        const char* property = nullptr;
        DBEntityKind kind = DBEntityKind::app;
        int bit = -1;
    } m_lastWritten;
    bool m_autosave = false;
    int m_autosaveDelayMs = 1000;
    QTimer m_autosaveTimer;
};

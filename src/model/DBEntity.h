#pragma once

// Common base of the stored entity classes (DBSchemaV1). An entity object
// belongs to at most one DBModelContext, which owns it once inserted or fetched.
// Within one context there is exactly one object per stored row, so two pointers
// denote the same stored object exactly when they are equal; across contexts
// compare persistentId(). A property write emits propertyChanged and marks the
// object changed only when it changes the value: writing the value a property
// already holds (a form loading its values, "Defaults" at the defaults) is silent.

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>

class DBModelContext;
struct DBStoreMapping;

// The entity classes in the schema's order (see DBSchemaV1::models).
enum class DBEntityKind : std::uint8_t {
    app,
    device,
    function,
    macro,
    request,
    macroRequest,
    panel,
    panelItem,
};
inline constexpr int dbEntityKindCount = 8;

// The store's identity of an object: its entity and row. An object that was never
// saved carries a temporary (negative) row until its first save.
struct DBPersistentId {
    DBEntityKind entity = DBEntityKind::app;
    qint64 row = 0;

    bool isTemporary() const { return row < 0; }
    friend bool operator==(const DBPersistentId&, const DBPersistentId&) = default;
};
inline size_t qHash(const DBPersistentId& id, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(id.entity), id.row);
}

class DBEntity : public QObject {
    Q_OBJECT
public:
    ~DBEntity() override;

    DBEntityKind entityKind() const { return m_kind; }
    DBPersistentId persistentId() const { return {m_kind, m_row}; }
    // Orders objects of one context as they were inserted or read from the store.
    quint64 loadOrder() const { return m_loadOrder; }
    // The owning context; nullptr until the object is inserted.
    DBModelContext* modelContext() const { return m_context; }
    // Deleted in its context (saved or not).
    bool isDeleted() const { return m_deleted; }
    // Has changes its context has not saved yet (inserted, changed or deleted).
    bool hasChanges() const;

signals:
    // Emitted when a write changes a property, with its name ("name", "device").
    void propertyChanged(const char* property);

protected:
    explicit DBEntity(DBEntityKind kind);

    template <class V> void write(V& field, V value, const char* property) {
        if (sameValue(field, value)) {
            return;
        }
        field = std::move(value);
        didWrite(property);
    }

    template <class V> static bool sameValue(const V& a, const V& b) { return a == b; }
    // The 65,536-entry lists: shared data is equal without looking at it.
    template <class V> static bool sameValue(const QList<V>& a, const QList<V>& b) {
        return a.isSharedWith(b) ||
               (a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin()));
    }

    // To-one relationships are slots of the base so that the context can follow
    // them generically; each entity names its slots.
    DBEntity* toOne(int slot) const;
    void setToOne(int slot, DBEntity* target, const char* property);
    // The live members of a to-many relationship, from the owning context.
    QList<DBEntity*> toMany(int relationship) const;

    // Tells observers and the owning context of a write.
    void didWrite(const char* property);

    template <class T> static QList<T*> castList(const QList<DBEntity*>& list) {
        QList<T*> out;
        out.reserve(list.size());
        for (DBEntity* e : list) {
            out.append(static_cast<T*>(e));
        }
        return out;
    }

private:
    friend class DBModelContext;
    friend class DBDependencyTracker;
    friend class DBSavePlan;
    friend struct DBStoreMapping;

    struct ToOneSlot {
        // Row of the target as stored (0: none), used until the target is resolved.
        qint64 storedRow = 0;
        mutable DBEntity* target = nullptr;
        mutable bool resolved = true;
    };

    DBEntityKind m_kind;
    qint64 m_row;
    // Position in the owning context's load order: fetches without a sort order,
    // and ties of a sort order, keep this order.
    quint64 m_loadOrder = 0;
    DBModelContext* m_context = nullptr;
    bool m_deleted = false;
    bool m_changed = false;
    // The columns written since the last save (DBStoreMapping::columnBit): a save
    // of a stored row writes these and nothing else.
    quint64 m_changedColumns = 0;
    std::array<ToOneSlot, 3> m_toOne{};
};

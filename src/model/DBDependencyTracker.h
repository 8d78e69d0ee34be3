#pragma once

// The declared dependencies of a live query, resolved against the schema: tells
// which objects of the query's entity can see a given insert, delete or property
// write (internal to the model library; DBQueryModel uses it).

#include "model/DBEntity.h"
#include "model/DBQueryDependencies.h"

#include <QList>

#include <array>
#include <optional>
#include <vector>

class DBModelContext;

class DBDependencyTracker {
public:
    enum class Change { inserted, deleted, written };

    // Paths that do not resolve are reported with qWarning and make the tracker
    // undeclared: a mistyped name must not leave a list stale.
    DBDependencyTracker(DBEntityKind root, const DBQueryDependencies& dependencies);

    // False when nothing (valid) was declared: every change may matter.
    bool isDeclared() const { return m_declared; }

    // The objects of the root entity whose view of the data the change can alter,
    // through the declared paths (the changed object itself is not added for its
    // own inserts and deletes; the caller handles those). std::nullopt: it cannot
    // be told which (a member moved to another owner), so every row may be
    // affected. `property` is null for inserts and deletes.
    std::optional<QList<DBEntity*>> affected(DBModelContext& context, DBEntity& object,
                                             Change change, const char* property) const;

private:
    enum class StepType { field, toOne, toMany };
    struct Step {
        DBEntityKind kind; // the entity this step reads
        StepType type;
        const char* property;  // the property's name
        int index = -1;        // to-one slot or to-many relationship of `kind`
        DBEntityKind target{}; // to-one and to-many: the related entity
        int inverse = -1;      // to-one: the target's to-many back; to-many: the target's slot
    };
    using Path = std::vector<Step>;

    // What to do when an object of some entity changes.
    struct Watch {
        enum class On { write, membership, ownerWrite };
        On on;
        const char* property; // write, ownerWrite: the written property
        int path;
        int depth; // how many steps from the root the changed object lies
    };

    std::optional<Path> resolve(DBEntityKind root, const QByteArray& path) const;

    bool m_declared = false;
    std::vector<Path> m_paths;
    std::array<std::vector<Watch>, dbEntityKindCount> m_watches;
};

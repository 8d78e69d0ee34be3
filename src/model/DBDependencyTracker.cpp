/*
 * Turns each declared dotted property path into a chain of steps over the schema, and each step
 * into watches filed under the entity kind whose change matters at that depth of that path.
 * affected() matches one change against the watches of the changed object's kind. It then walks
 * each matched path backwards, owner by owner, from the changed object to objects of the root
 * entity. A path that does not resolve, or a change whose former owner can no longer be found,
 * yields the answer "every row".
 */
#include "model/DBDependencyTracker.h"

#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreMapping.h"

#include <QDebug>

#include <algorithm>

namespace {

// Pointer equality covers the same name literal; otherwise the text is compared, and a null name
// equals only another null.
bool sameProperty(const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && qstrcmp(a, b) == 0);
}

// Orders by address, not by load order; an object reached through two paths or two members appears
// once.
void sortUnique(QList<DBEntity*>& objects) {
    if (objects.size() > 1) {
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    }
}

} // namespace

DBDependencyTracker::DBDependencyTracker(DBEntityKind root,
                                         const DBQueryDependencies& dependencies) {
    // Nothing declared: m_declared stays false and no watches are built, so every change counts.
    if (!dependencies.isDeclared()) {
        return;
    }
    for (const QByteArray& text : dependencies.paths()) {
        std::optional<Path> path = resolve(root, text);
        if (!path) {
            qWarning().noquote() << "DBQueryModel: no property path" << text << "from"
                                 << DBSchemaV1::entityName(root)
                                 << "- the query re-evaluates on every change";
            // One bad path discards every path resolved so far, since a partial set could miss
            // changes that matter.
            m_paths.clear();
            return;
        }
        m_paths.push_back(std::move(*path));
    }
    for (int p = 0; p < static_cast<int>(m_paths.size()); ++p) {
        const Path& path = m_paths[static_cast<size_t>(p)];
        // Each step watches writes of its own property on the entity it reads, at its own depth.
        // In a two-step path, the root watches step 0 at depth 0 and the related entity watches
        // step 1 at depth 1.
        for (int depth = 0; depth < static_cast<int>(path.size()); ++depth) {
            const Step& step = path[static_cast<size_t>(depth)];
            m_watches[static_cast<size_t>(step.kind)].push_back(
                {Watch::On::write, step.property, p, depth});
            if (step.type == StepType::toMany) {
                // A member joins or leaves through its insert, its delete, or a write
                // of its slot that points back at the owner.
                auto& members = m_watches[static_cast<size_t>(step.target)];
                const char* slot = DBStoreMapping::info(step.target)
                                       .toOne[static_cast<size_t>(step.inverse)]
                                       .property;
                // One level deeper than the to-many step, because the member lies on the entity
                // the next step reads.
                members.push_back({Watch::On::membership, nullptr, p, depth + 1});
                members.push_back({Watch::On::ownerWrite, slot, p, depth + 1});
            }
        }
    }
    m_declared = true;
}

std::optional<DBDependencyTracker::Path>
DBDependencyTracker::resolve(DBEntityKind root, const QByteArray& text) const {
    Path path;
    DBEntityKind kind = root;
    const QList<QByteArray> segments = text.split('.');
    for (const QByteArray& segment : segments) {
        // A field has no target, so any segment after it fails the whole path.
        if (!path.empty() && path.back().type == StepType::field) {
            return std::nullopt; // a plain property ends a path
        }
        const DBEntityInfo& info = DBStoreMapping::info(kind);
        std::optional<Step> step;
        // Fields, then to-one slots, then to-many relationships are tried; a later match of the
        // same name replaces an earlier one.
        for (const DBFieldInfo& f : info.fields) {
            if (segment == f.name) {
                step = Step{kind, StepType::field, f.name};
            }
        }
        for (int slot = 0; slot < static_cast<int>(info.toOne.size()); ++slot) {
            const DBToOneInfo& one = info.toOne[static_cast<size_t>(slot)];
            if (segment == one.property) {
                step = Step{kind, StepType::toOne, one.property, slot, one.target};
                const auto& back = DBStoreMapping::info(one.target).toMany;
                // The back relationship is the target's to-many whose members point through this
                // slot. If there is none, inverse stays -1 and affected() cannot walk this step
                // backwards.
                for (int r = 0; r < static_cast<int>(back.size()); ++r) {
                    if (back[static_cast<size_t>(r)].target == kind &&
                        back[static_cast<size_t>(r)].inverseSlot == slot) {
                        step->inverse = r;
                    }
                }
            }
        }
        for (int r = 0; r < static_cast<int>(info.toMany.size()); ++r) {
            const DBToManyInfo& many = info.toMany[static_cast<size_t>(r)];
            if (segment == many.property) {
                step =
                    Step{kind, StepType::toMany, many.property, r, many.target, many.inverseSlot};
            }
        }
        if (!step) {
            return std::nullopt;
        }
        kind = step->target;
        path.push_back(*step);
    }
    return path;
}

std::optional<QList<DBEntity*>> DBDependencyTracker::affected(DBModelContext& context,
                                                              DBEntity& object, Change change,
                                                              const char* property) const {
    const std::vector<Watch>& watches = m_watches[static_cast<size_t>(object.entityKind())];
    // Each (path, depth) is walked once however many watches lead to it.
    std::vector<std::pair<int, int>> walks;
    for (const Watch& w : watches) {
        bool hit = false;
        switch (change) {
        case Change::written:
            // Such a write moves a member to another owner: the new owner is reachable, but the
            // old one is not, so no list is returned.
            if (w.on == Watch::On::ownerWrite && sameProperty(w.property, property)) {
                // The owner it left is no longer known.
                return std::nullopt;
            }
            hit = w.on == Watch::On::write && sameProperty(w.property, property);
            break;
        case Change::inserted:
            hit = w.on == Watch::On::membership;
            break;
        case Change::deleted:
            // Its slots still point where they did: everything that reached it is found.
            hit = w.on != Watch::On::ownerWrite;
            break;
        }
        if (hit &&
            std::find(walks.cbegin(), walks.cend(), std::pair(w.path, w.depth)) == walks.cend()) {
            walks.emplace_back(w.path, w.depth);
        }
    }
    QList<DBEntity*> out;
    for (const auto& [p, depth] : walks) {
        const Path& path = m_paths[static_cast<size_t>(p)];
        // The walk starts at the changed object and steps back `depth` times. A write watch at
        // depth 0 returns the object itself; a change at depth 2 goes back through steps 1 and 0.
        QList<DBEntity*> current{&object};
        // The walk stops early once no object is left, and that path then adds nothing.
        for (int j = depth - 1; j >= 0 && !current.isEmpty(); --j) {
            const Step& step = path[static_cast<size_t>(j)];
            QList<DBEntity*> previous;
            if (step.type == StepType::toMany) {
                for (DBEntity* reached : std::as_const(current)) {
                    // For a to-many step, inverse is the member's slot that points at its owner;
                    // members without an owner drop out.
                    if (DBEntity* owner = reached->toOne(step.inverse)) {
                        previous.append(owner);
                    }
                }
            } else if (step.inverse >= 0) {
                // For a to-one step, the objects reaching `current` are the members of the
                // target's back relationship.
                previous = context.toManyMembers(
                    QList<const DBEntity*>(current.cbegin(), current.cend()), step.inverse);
            } else {
                return std::nullopt; // no way back from the target
            }
            sortUnique(previous);
            current = std::move(previous);
        }
        out += current;
    }
    sortUnique(out);
    return out;
}

/*
 * Keeps a list model's rows equal to what a fetch from the context would return for one entity
 * kind. Context signals reach changed(), which either re-places the affected objects in place
 * through reevaluate() or re-runs the fetch through rerun(). applyRows() merges a fetch result
 * with remove, reorder and insert steps. m_busy guards all three paths against re-entry: a change
 * that arrives while rows are being worked on sets m_again, and the work then ends in a full
 * re-run. m_rowIndex caches each object's row and is cleared on every row change.
 */
#include "model/DBQueryModel.h"

#include <algorithm>

DBQueryModel::DBQueryModel(DBModelContext& context, DBEntityKind kind,
                           DBModelContext::EntityPredicate predicate,
                           std::vector<DBModelContext::EntityComparator> sortBy,
                           std::optional<qsizetype> fetchLimit, DisplayFunction display,
                           const DBQueryDependencies& dependencies)
    : m_context(&context)
    , m_kind(kind)
    , m_predicate(std::move(predicate))
    , m_sortBy(std::move(sortBy))
    , m_fetchLimit(fetchLimit)
    , m_display(std::move(display))
    , m_dependencies(kind, dependencies) {
    // Inserts, deletes and writes all go to changed(), tagged with their kind; only writes carry a
    // property name.
    connect(&context, &DBModelContext::objectInserted, this,
            [this](DBEntity* object) { changed(object, Change::inserted, nullptr); });
    connect(&context, &DBModelContext::objectDeleted, this,
            [this](DBEntity* object) { changed(object, Change::deleted, nullptr); });
    connect(&context, &DBModelContext::objectChanged, this,
            [this](DBEntity* object, const char* property) {
                changed(object, Change::written, property);
            });
    // Rows of the entity read from the store for the first time, and rows that
    // another context saved, are found only by running the query.
    connect(&context, &DBModelContext::objectsLoaded, this, [this](DBEntityKind loaded) {
        if (loaded == m_kind) {
            rerun(false);
        }
    });
    connect(&context, &DBModelContext::storeChanged, this, [this] { rerun(false); });
    // The context is held through a QPointer, which becomes null once the context is destroyed, so
    // the other methods then return early. The rows are emptied so that no view is left with the
    // context's objects.
    connect(&context, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows.clear();
        m_rowIndex.clear();
        endResetModel();
    });
    // Fills the rows once, with no repaint, since there are no rows yet.
    rerun(false);
}

int DBQueryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DBQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    DBEntity* object = m_rows.at(index.row());
    if (role == ObjectRole) {
        return QVariant::fromValue(object);
    }
    // Without a display function, every role except ObjectRole yields an empty QVariant.
    if (role == Qt::DisplayRole && m_display) {
        return m_display(*object);
    }
    return {};
}

DBEntity* DBQueryModel::entityAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int DBQueryModel::rowOf(const DBEntity* object) const {
    // With no cached index, a linear scan is used; indexOf takes a non-const pointer, hence the
    // cast.
    if (m_rowIndex.isEmpty()) {
        return static_cast<int>(m_rows.indexOf(const_cast<DBEntity*>(object)));
    }
    return m_rowIndex.value(object, -1);
}

void DBQueryModel::refresh() {
    rerun(true);
}

void DBQueryModel::changed(DBEntity* object, Change change, const char* property) {
    if (!m_context) {
        return;
    }
    // While work is under way, it only records that a re-run is due.
    if (m_busy) {
        m_again = true;
        return;
    }
    const bool own = object->entityKind() == m_kind;
    // Undeclared dependencies: a write to an object of the query's own entity re-places that row
    // only. An object of any other kind might feed the predicate, sort or display, so the whole
    // query re-runs and repaints.
    if (!m_dependencies.isDeclared()) {
        if (own) {
            reevaluate({object});
        } else {
            rerun(true);
        }
        return;
    }
    // Following relationships back may read rows into the context.
    m_busy = true;
    // nullopt means the tracker cannot say which rows the change reaches. m_busy is set around the
    // call so that signals fired by loading rows only set m_again.
    std::optional<QList<DBEntity*>> reached =
        m_dependencies.affected(*m_context, *object, change, property);
    m_busy = false;
    // Either the tracker gave up or a change arrived during it; both cases lead to a full re-run
    // with a repaint.
    if (!reached || m_again) {
        m_again = false;
        rerun(true);
        return;
    }
    // An inserted or deleted object of the query's own entity is re-placed itself, in addition to
    // the rows that the paths reached.
    if (own && change != Change::written) {
        reached->append(object);
    }
    if (!reached->isEmpty()) {
        reevaluate(std::move(*reached));
    }
}

void DBQueryModel::rerun(bool repaintAll) {
    if (!m_context) {
        return;
    }
    if (m_busy) {
        m_again = true;
        return;
    }
    m_busy = true;
    // Repeats until a fetch completes with no change arriving during it. A fetch that saw a change
    // is thrown away, not applied; for example, if the fetch makes the context emit objectsLoaded,
    // m_again is set and the fetch runs again.
    do {
        m_again = false;
        auto rows = m_context->fetchEntities(m_kind, m_predicate, m_sortBy, m_fetchLimit);
        if (!rows) {
            // The context has reported it; the rows are kept as they were.
            break;
        }
        if (!m_again) {
            applyRows(rows.value());
        }
    } while (m_again);
    m_again = false;
    // The repaint comes after the loop, so a burst of re-runs costs one dataChanged over rows 0 to
    // size - 1.
    if (repaintAll && !m_rows.isEmpty()) {
        emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
    }
    m_busy = false;
}

void DBQueryModel::reevaluate(QList<DBEntity*> objects) {
    if (!m_context) {
        return;
    }
    if (m_busy) {
        m_again = true;
        return;
    }
    if (m_fetchLimit) {
        // An object leaving may let another in past the limit: only the whole
        // query knows.
        rerun(false);
        // rerun(false) only adds, removes and moves rows; the given objects that are still rows
        // are repainted here.
        repaintRows(rowsOf(objects));
        return;
    }
    // Sorting by pointer and then unique drops duplicates, so no row is removed or inserted twice.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    m_busy = true;

    // 1. Rows that leave, from the bottom up; objects that join.
    const QList<int> rows = rowsOf(objects);
    QList<int> leaving;
    QList<DBEntity*> staying;
    QList<int> at; // rows of `staying`, kept current below
    QList<DBEntity*> joining;
    // Each object goes into one group. Present and still matching is staying, with its row;
    // present and no longer matching is leaving; absent and now matching is joining. Absent and
    // not matching is ignored.
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const bool member = matches(*objects.at(i));
        if (rows.at(i) >= 0) {
            if (member) {
                staying.append(objects.at(i));
                at.append(rows.at(i));
            } else {
                leaving.append(rows.at(i));
            }
        } else if (member) {
            joining.append(objects.at(i));
        }
    }
    // Removing from the highest row down keeps lower row numbers valid; with rows 2 and 5 leaving,
    // row 5 goes first, so row 2 has not moved when its turn comes.
    std::sort(leaving.begin(), leaving.end());
    for (auto it = leaving.crbegin(); it != leaving.crend(); ++it) {
        beginRemoveRows({}, *it, *it);
        m_rows.removeAt(*it);
        m_rowIndex.clear();
        endRemoveRows();
    }
    // Each staying row moves up by the number of removed rows below it; a staying row 7, with rows
    // 2 and 5 gone, becomes 5.
    for (int& row : at) {
        row -= static_cast<int>(std::lower_bound(leaving.cbegin(), leaving.cend(), row) -
                                leaving.cbegin());
    }

    // 2. Rows that stay. The other rows are still in order among themselves (what
    // they read did not change), so the list is in order exactly when every pair
    // of neighbours with a staying row is.
    const auto inOrder = [this](int row) {
        return (row == 0 || before(m_rows.at(row - 1), m_rows.at(row))) &&
               (row + 1 == m_rows.size() || before(m_rows.at(row), m_rows.at(row + 1)));
    };
    const auto sorted = [this](const DBEntity* a, const DBEntity* b) {
        return before(a, b);
    };
    if (!std::all_of(at.cbegin(), at.cend(), inOrder)) {
        if (staying.size() == 1) {
            // One row moves: a move keeps views' selection and scrolling simple.
            const int from = at.first();
            // The target is found among the rows without the moving one. Moving down,
            // beginMoveRows wants the destination counted before the removal, so moving row 1 to
            // final position 3 passes destination 4.
            QList<DBEntity*> others = m_rows;
            others.removeAt(from);
            const int to = static_cast<int>(
                std::lower_bound(others.cbegin(), others.cend(), staying.first(), sorted) -
                others.cbegin());
            // beginMoveRows returns false for a move Qt treats as a no-op, and then nothing is
            // moved.
            if (from != to && beginMoveRows({}, from, from, {}, to > from ? to + 1 : to)) {
                m_rows.move(from, to);
                m_rowIndex.clear();
                endMoveRows();
            }
        } else {
            // Several rows move: take them all out, insert each back into the ordered rest by
            // binary search, and apply the result as one layout change.
            const QSet<DBEntity*> moving(staying.cbegin(), staying.cend());
            QList<DBEntity*> order;
            order.reserve(m_rows.size());
            for (DBEntity* e : std::as_const(m_rows)) {
                if (!moving.contains(e)) {
                    order.append(e);
                }
            }
            for (DBEntity* e : std::as_const(staying)) {
                order.insert(std::lower_bound(order.cbegin(), order.cend(), e, sorted), e);
            }
            applyOrder(order);
        }
        // The rows were rearranged, so the staying rows' positions are looked up again.
        at = rowsOf(staying);
    }

    // 3. Rows that join, each where the order puts it.
    for (DBEntity* e : std::as_const(joining)) {
        // Found by binary search in the current rows. Each staying row at or below the insertion
        // point then shifts down by one.
        const int row = static_cast<int>(
            std::lower_bound(m_rows.cbegin(), m_rows.cend(), e, sorted) - m_rows.cbegin());
        beginInsertRows({}, row, row);
        m_rows.insert(row, e);
        m_rowIndex.clear();
        endInsertRows();
        for (int& stays : at) {
            stays += stays >= row ? 1 : 0;
        }
    }

    // 4. The rows that stay show what changed.
    repaintRows(at);
    // A change that arrived during this work is not covered by it, so the whole query re-runs and
    // repaints.
    m_busy = false;
    if (m_again) {
        m_again = false;
        rerun(true);
    }
}

bool DBQueryModel::matches(const DBEntity& object) const {
    // A row must be live, belong to this context, be of this kind and pass the predicate; a query
    // with no predicate accepts every such object.
    return !object.isDeleted() && object.modelContext() == m_context &&
           object.entityKind() == m_kind && (!m_predicate || m_predicate(object));
}

bool DBQueryModel::before(const DBEntity* a, const DBEntity* b) const {
    for (const auto& compare : m_sortBy) {
        const int c = compare(*a, *b);
        if (c != 0) {
            return c < 0;
        }
    }
    // Objects equal under every comparator fall back to load order, which gives lower_bound a
    // single place for each object.
    return a->loadOrder() < b->loadOrder();
}

QList<int> DBQueryModel::rowsOf(const QList<DBEntity*>& objects) const {
    // A few rows are found faster by a scan than by building the index; the index
    // serves many rows, and again until the rows change.
    if (m_rowIndex.isEmpty() && objects.size() > 4) {
        m_rowIndex.reserve(m_rows.size());
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            m_rowIndex.insert(m_rows.at(row), static_cast<int>(row));
        }
    }
    QList<int> out;
    out.reserve(objects.size());
    for (const DBEntity* object : objects) {
        out.append(rowOf(object));
    }
    return out;
}

void DBQueryModel::repaintRows(QList<int> rows) {
    // Entries of -1 (no row) are dropped; rows 3, 1, 2 and 7 give two signals, one for 1 to 3 and
    // one for 7 to 7. With <=, duplicates fall into the same run.
    rows.removeAll(-1);
    std::sort(rows.begin(), rows.end());
    // One signal per run of neighbouring rows: exactly the rows that changed.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) <= rows.at(j) + 1) {
            ++j;
        }
        emit dataChanged(index(rows.at(i)), index(rows.at(j)));
        i = j + 1;
    }
}

void DBQueryModel::applyOrder(const QList<DBEntity*>& order) {
    emit layoutAboutToBeChanged();
    // Persistent indexes, such as those a view keeps, are moved to wherever their object now sits;
    // newRow is built only when there are any.
    const QModelIndexList before = persistentIndexList();
    QHash<const DBEntity*, int> newRow;
    if (!before.isEmpty()) {
        newRow.reserve(order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            newRow.insert(order.at(i), static_cast<int>(i));
        }
    }
    const QList<DBEntity*> old = m_rows;
    m_rows = order;
    m_rowIndex.clear();
    for (const QModelIndex& index : before) {
        // Callers pass a permutation of the current rows, so every old object has an entry in
        // newRow.
        changePersistentIndex(index,
                              createIndex(newRow.value(old.at(index.row())), index.column()));
    }
    emit layoutChanged();
}

void DBQueryModel::applyRows(const QList<DBEntity*>& rows) {
    // 1. Rows that left the result.
    const QSet<DBEntity*> wanted(rows.cbegin(), rows.cend());
    // Bottom up, so that removing row i leaves the lower-numbered rows still to be checked where
    // they were.
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            m_rowIndex.clear();
            endRemoveRows();
        }
    }
    // 2. The remaining rows in their new order.
    const QSet<DBEntity*> present(m_rows.cbegin(), m_rows.cend());
    QList<DBEntity*> reordered;
    for (DBEntity* e : rows) {
        if (present.contains(e)) {
            reordered.append(e);
        }
    }
    // std::equal, not QList::operator==: Qt 6.4 passes a null pointer to memcmp for
    // empty lists.
    if (!std::equal(reordered.cbegin(), reordered.cend(), m_rows.cbegin(), m_rows.cend())) {
        applyOrder(reordered);
    }
    // 3. Rows that joined the result.
    for (int i = 0; i < rows.size(); ++i) {
        if (i >= m_rows.size() || m_rows.at(i) != rows.at(i)) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows.at(i));
            m_rowIndex.clear();
            endInsertRows();
        }
    }
}

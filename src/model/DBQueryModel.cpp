#include "model/DBQueryModel.h"

#include <algorithm>

DBQueryModel::DBQueryModel(DBModelContext& context, DBEntityKind kind,
                           DBModelContext::EntityPredicate predicate,
                           std::vector<DBModelContext::EntityComparator> sortBy,
                           std::optional<qsizetype> fetchLimit, DisplayFunction display)
    : m_context(&context)
    , m_kind(kind)
    , m_predicate(std::move(predicate))
    , m_sortBy(std::move(sortBy))
    , m_fetchLimit(fetchLimit)
    , m_display(std::move(display)) {
    // Any change may move any row: predicates and sort keys can follow relationships.
    connect(&context, &DBModelContext::objectInserted, this, [this](DBEntity*) { refresh(); });
    connect(&context, &DBModelContext::objectDeleted, this, [this](DBEntity*) { refresh(); });
    connect(&context, &DBModelContext::objectsLoaded, this, [this](DBEntityKind) { refresh(); });
    connect(&context, &DBModelContext::storeChanged, this, [this] { refresh(); });
    connect(&context, &DBModelContext::objectChanged, this,
            [this](DBEntity* object, const char*) { refresh(object); });
    connect(&context, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    });
    refresh();
}

int DBQueryModel::rowCount(const QModelIndex& parent) const {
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
    if (role == Qt::DisplayRole && m_display) {
        return m_display(*object);
    }
    return {};
}

DBEntity* DBQueryModel::entityAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int DBQueryModel::rowOf(const DBEntity* object) const {
    return static_cast<int>(m_rows.indexOf(const_cast<DBEntity*>(object)));
}

void DBQueryModel::refresh() {
    refresh(nullptr);
}

void DBQueryModel::refresh(const DBEntity* changed) {
    if (!m_context) {
        return;
    }
    if (m_refreshing) {
        // Evaluating the query read more rows; the outer pass runs again.
        m_again = true;
        return;
    }
    m_refreshing = true;
    do {
        m_again = false;
        auto rows = m_context->fetchEntities(m_kind, m_predicate, m_sortBy, m_fetchLimit);
        if (!rows) {
            m_lastError = rows.error();
            break;
        }
        m_lastError.reset();
        if (!m_again) {
            applyRows(rows.value(), changed);
        }
    } while (m_again);
    m_refreshing = false;
}

void DBQueryModel::applyRows(const QList<DBEntity*>& rows, const DBEntity* changed) {
    // 1. Rows that left the result.
    const QSet<DBEntity*> wanted(rows.cbegin(), rows.cend());
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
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
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QList<DBEntity*> old = m_rows;
        m_rows = reordered;
        for (const QModelIndex& index : before) {
            const int to = static_cast<int>(m_rows.indexOf(old.at(index.row())));
            changePersistentIndex(index, createIndex(to, index.column()));
        }
        emit layoutChanged();
    }
    // 3. Rows that joined the result.
    for (int i = 0; i < rows.size(); ++i) {
        if (i >= m_rows.size() || m_rows.at(i) != rows.at(i)) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows.at(i));
            endInsertRows();
        }
    }
    // 4. The changed object's own row.
    if (changed != nullptr) {
        const int row = rowOf(changed);
        if (row >= 0) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at);
        }
    }
}

#pragma once

// A live query as a list model: the objects of one entity that match a predicate,
// in sort order, kept up to date as its context changes (unsaved edits included).
//
//   auto model = DBQueryModel::create<DBSchemaV1::DBModelRequest>(
//       ctx, {.sortBy = {dbSortBy(&DBSchemaV1::DBModelRequest::name)}},
//       [](const DBSchemaV1::DBModelRequest& r) {
//           return QVariant(r.name() + " on " + (r.device() ? r.device()->name() : "none"));
//       },
//       {"name", "device.name"});
//   listView->setModel(model.get());
//   auto* request = model->objectAt<DBSchemaV1::DBModelRequest>(row);
//
// The last argument declares what the predicate, the sort order and the display read
// (DBQueryDependencies). The query then follows inserts and deletes of its entity
// and the changes along those paths only: a row is re-placed by itself, the rows
// that reach a changed object are repainted (dataChanged), and other writes cost
// nothing. Without a declaration every change may matter: a write to an object of
// the query's entity re-places and repaints that row, and any other insert, delete
// or write re-runs the whole query and repaints every row.
//
// A query with a fetch limit re-runs whole whenever a change reaches it.

#include "model/DBDependencyTracker.h"
#include "model/DBFetchDescriptor.h"
#include "model/DBModelContext.h"
#include "model/DBQueryDependencies.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QVariant>

#include <memory>

class DBQueryModel : public QAbstractListModel {
    Q_OBJECT
public:
    // data(ObjectRole) is the DBEntity* of the row.
    static constexpr int ObjectRole = Qt::UserRole + 1;

    template <class T>
    static std::unique_ptr<DBQueryModel> create(DBModelContext& context,
                                                const DBFetchDescriptor<T>& descriptor = {},
                                                std::function<QVariant(const T&)> display = {},
                                                const DBQueryDependencies& dependencies = {}) {
        DisplayFunction erasedDisplay;
        if (display) {
            erasedDisplay = [display](const DBEntity& e) {
                return display(static_cast<const T&>(e));
            };
        }
        DBFetchDescriptor<T> d = descriptor;
        auto predicate =
            d.predicate ? DBModelContext::EntityPredicate([p = d.predicate](const DBEntity& e) {
                return p(static_cast<const T&>(e));
            })
                        : DBModelContext::EntityPredicate();
        std::vector<DBModelContext::EntityComparator> sortBy;
        for (const auto& c : d.sortBy) {
            sortBy.push_back([c](const DBEntity& a, const DBEntity& b) {
                return c(static_cast<const T&>(a), static_cast<const T&>(b));
            });
        }
        return std::unique_ptr<DBQueryModel>(
            new DBQueryModel(context, T::kind, std::move(predicate), std::move(sortBy),
                             d.fetchLimit, std::move(erasedDisplay), dependencies));
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    DBEntity* entityAt(int row) const;
    template <class T> T* objectAt(int row) const { return static_cast<T*>(entityAt(row)); }
    // The row of an object, or -1.
    int rowOf(const DBEntity* object) const;
    QList<DBEntity*> entities() const { return m_rows; }

    // Re-runs the whole query now, for a predicate or sort order that reads
    // something outside the store (a search text). Store changes need no call.
    void refresh();

private:
    using DisplayFunction = std::function<QVariant(const DBEntity&)>;
    using Change = DBDependencyTracker::Change;

    DBQueryModel(DBModelContext& context, DBEntityKind kind,
                 DBModelContext::EntityPredicate predicate,
                 std::vector<DBModelContext::EntityComparator> sortBy,
                 std::optional<qsizetype> fetchLimit, DisplayFunction display,
                 const DBQueryDependencies& dependencies);

    void changed(DBEntity* object, Change change, const char* property);
    // Re-runs the whole query; `repaintAll` also repaints every row.
    void rerun(bool repaintAll);
    // Re-places the rows of these objects (of the query's entity) by themselves:
    // rows leave, join or move as the predicate and sort order now say, and the
    // rows that stay are repainted.
    void reevaluate(QList<DBEntity*> objects);
    void applyRows(const QList<DBEntity*>& rows);
    void applyOrder(const QList<DBEntity*>& order);
    void repaintRows(QList<int> rows);
    bool matches(const DBEntity& object) const;
    // The sort order, ties broken by load order as fetches break them.
    bool before(const DBEntity* a, const DBEntity* b) const;
    QList<int> rowsOf(const QList<DBEntity*>& objects) const;

    QPointer<DBModelContext> m_context;
    DBEntityKind m_kind;
    DBModelContext::EntityPredicate m_predicate;
    std::vector<DBModelContext::EntityComparator> m_sortBy;
    std::optional<qsizetype> m_fetchLimit;
    DisplayFunction m_display;
    DBDependencyTracker m_dependencies;
    QList<DBEntity*> m_rows;
    // Row of each object, built when many rows are looked up; cleared whenever
    // the rows change.
    mutable QHash<const DBEntity*, int> m_rowIndex;
    // Set while the rows are being worked on: a change reported meanwhile (a
    // predicate or a view reading rows into the context) makes the query re-run
    // once the work is done.
    bool m_busy = false;
    bool m_again = false;
};

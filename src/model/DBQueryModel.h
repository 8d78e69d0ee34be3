#pragma once

// A live query as a list model: the objects of one entity that match a predicate,
// in sort order, kept up to date on every insert, delete and property write of its
// context (unsaved edits included).
//
//   auto model = DBQueryModel::create<DBSchemaV1::DBModelDevice>(
//       ctx, {.sortBy = {dbSortBy(&DBSchemaV1::DBModelDevice::name)}},
//       [](const DBSchemaV1::DBModelDevice& d) { return QVariant(d.name()); });
//   listView->setModel(model.get());
//   auto* device = model->objectAt<DBSchemaV1::DBModelDevice>(row);

#include "model/DBFetchDescriptor.h"
#include "model/DBModelContext.h"

#include <QAbstractListModel>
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
                                                std::function<QVariant(const T&)> display = {}) {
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
                             d.fetchLimit, std::move(erasedDisplay)));
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    DBEntity* entityAt(int row) const;
    template <class T> T* objectAt(int row) const { return static_cast<T*>(entityAt(row)); }
    // The row of an object, or -1.
    int rowOf(const DBEntity* object) const;
    QList<DBEntity*> entities() const { return m_rows; }

    // The failure of the last refresh, if it failed (the rows are then kept as before).
    std::optional<DBError> lastError() const { return m_lastError; }

    // Re-evaluates the query now (done automatically on every change).
    void refresh();

private:
    using DisplayFunction = std::function<QVariant(const DBEntity&)>;

    DBQueryModel(DBModelContext& context, DBEntityKind kind,
                 DBModelContext::EntityPredicate predicate,
                 std::vector<DBModelContext::EntityComparator> sortBy,
                 std::optional<qsizetype> fetchLimit, DisplayFunction display);

    void refresh(const DBEntity* changed);
    void applyRows(const QList<DBEntity*>& rows, const DBEntity* changed);

    QPointer<DBModelContext> m_context;
    DBEntityKind m_kind;
    DBModelContext::EntityPredicate m_predicate;
    std::vector<DBModelContext::EntityComparator> m_sortBy;
    std::optional<qsizetype> m_fetchLimit;
    DisplayFunction m_display;
    QList<DBEntity*> m_rows;
    std::optional<DBError> m_lastError;
    bool m_refreshing = false;
    bool m_again = false;
};

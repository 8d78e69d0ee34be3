#pragma once

// How the entities map to tables of the store (internal to the model library).
// Each entity has one table named after its class, with an integer primary key
// "pk" (the persistent identity), one column per to-one relationship holding the
// target's pk (to-many relationships are the inverse of these), and one column per
// stored property, named after it.

#include "model/DBEntity.h"
#include "model/DBError.h"
#include "model/DBRowProblem.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

struct DBToOneInfo {
    const char* property;
    DBEntityKind target;
    bool required;
};

struct DBToManyInfo {
    const char* property;
    DBEntityKind target;
    int inverseSlot; // to-one slot of the target that points back
};

struct DBFieldInfo {
    const char* name;
    QString sqlType; // type and constraints of the column
    std::function<QVariant(const DBEntity&)> get;
    // Sets the member from a stored value; else why the value cannot be read.
    std::function<std::optional<QString>(DBEntity&, const QVariant&)> set;
};

struct DBEntityInfo {
    DBEntityKind kind;
    QString table;
    std::vector<DBToOneInfo> toOne;
    std::vector<DBToManyInfo> toMany;
    std::vector<DBFieldInfo> fields;
};

struct DBStoreMapping {
    static const DBEntityInfo& info(DBEntityKind kind);
    static std::array<DBEntityInfo, dbEntityKindCount> buildInfos();

    // An object to fill from the store (no initialiser values).
    static std::unique_ptr<DBEntity> makeEmpty(DBEntityKind kind);

    static QString createTableSql(DBEntityKind kind);
    static QStringList createIndexSql(DBEntityKind kind);
    // "SELECT pk, <to-one columns>, <fields> FROM <table>"
    static QString selectSql(DBEntityKind kind);
    // INSERT with every to-one column and field bound in that order.
    static QString insertSql(DBEntityKind kind);
    // UPDATE of the columns in `columns` (columnBit), in the order to-one columns
    // then fields, then pk bound last.
    static QString updateSql(DBEntityKind kind, quint64 columns);

    // DELETE of one row, its pk bound.
    static QString deleteSql(DBEntityKind kind);

    // The bit of a column in DBEntity's set of changed columns: to-one slot n is
    // bit n, field n is bit toOneBits + n. -1 for a name that is no column.
    // A property named by its entity's Property constant is found by address.
    static constexpr int toOneBits = 3;
    static int columnBit(DBEntityKind kind, const char* property);
    static constexpr quint64 allColumns = ~quint64(0);
    static QString toOneColumn(const DBToOneInfo& relation);

    // Fills a fresh object from the current row of a selectSql query, or says
    // which value of the row cannot be read.
    static std::optional<DBRowProblem> load(DBEntity& object, const QSqlQuery& query);
    // A stored value as log lines show it: printable, on one line, shortened.
    static QString valueText(const QVariant& value);

    // Access to the base's private state for the context.
    static qint64& row(DBEntity& e) { return e.m_row; }
    static void setContext(DBEntity& e, DBModelContext* c) { e.m_context = c; }
    static bool& deleted(DBEntity& e) { return e.m_deleted; }
    static bool& changed(DBEntity& e) { return e.m_changed; }
    static quint64& changedColumns(DBEntity& e) { return e.m_changedColumns; }
    static DBEntity::ToOneSlot& slot(DBEntity& e, int i) {
        return e.m_toOne[static_cast<size_t>(i)];
    }
    static const DBEntity::ToOneSlot& slot(const DBEntity& e, int i) {
        return e.m_toOne[static_cast<size_t>(i)];
    }
};

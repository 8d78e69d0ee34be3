#pragma once

// The open SQLite connection of one container (internal to the model library):
// opening with validation, schema creation, error classification.

#include "model/DBError.h"
#include "model/DBModelContainer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;

class DBStore {
public:
    static constexpr int userVersion = 10000; // 1.0.0 as major * 10000 + minor * 100 + patch

    static DBResult<std::unique_ptr<DBStore>> open(const DBStoreConfiguration& configuration);
    ~DBStore();

    // Closes the connection and removes it from Qt's registry; idempotent.
    void close();
    bool isOpen() const { return m_open; }
    QSqlDatabase& database() { return m_db; }

    // How long a statement waits for a lock another connection holds. Reads wait
    // readLockWait() (the configuration's busy time-out); a save sets its own
    // wait for the write lock and restores this one.
    std::chrono::milliseconds readLockWait() const { return m_readLockWait; }
    void setLockWait(std::chrono::milliseconds wait);

    // The prepared statement under `key`, prepared from sql() on first use and
    // kept for the connection's life: a save prepares its statements once per
    // run, not once per save. Null when it cannot be prepared (`error` says
    // why). Each user finishes it after use, so that it holds no lock.
    template <class Sql>
    QSqlQuery* statement(quint64 key, const Sql& sql, std::optional<DBError>& error) {
        const auto it = m_statements.find(key);
        return it != m_statements.end() ? &it->second : prepare(key, sql(), error);
    }
    // Lets go of one kept statement: one that failed may have been finalized
    // by the driver, and is prepared anew next time.
    void forgetStatement(quint64 key) { m_statements.erase(key); }
    // Lets go of the kept statements when there are many (a long run that
    // changed many different sets of columns); call only while none is in use.
    void trimStatements();

    // True while a transaction is open on the connection (SQLite ends one by
    // itself after some failures).
    bool inTransaction() const;

    // Counts successful saves of any context, so contexts know when rows they
    // have read may be outdated.
    quint64 generation() const { return m_generation; }
    void bumpGeneration() { ++m_generation; }

    // The kind of a failed statement, with the statement's purpose and SQLite's text.
    static DBError classify(const QSqlError& error, const QString& what);
    // classify(), and for a failure outside the store's content also the system's
    // error behind it and what stops new files in the store's folder.
    DBError failure(const QSqlError& error, const QString& what) const;

private:
    DBStore(QString connectionName, QString path, QString configurationName);
    // Why the store file or a companion cannot be used, when it is there.
    static std::optional<QString> fileProblem(const QString& file);
    // The errno of the connection's last failed system call, 0 when none.
    int systemErrno() const;
    // Prepares `sql` and keeps it under `key`: statement()'s first use.
    QSqlQuery* prepare(quint64 key, const QString& sql, std::optional<DBError>& error);
    // The connection's SQLite handle, or nullptr.
    sqlite3* handle() const;
    std::optional<DBError> validateOrCreate();
    std::optional<DBError> createSchema();

    QString m_connectionName;
    QString m_path;
    QString m_configurationName;
    QSqlDatabase m_db;
    bool m_open = false;
    // Node-based: a statement stays where it is while others are added.
    std::unordered_map<quint64, QSqlQuery> m_statements;
    std::chrono::milliseconds m_readLockWait{0};
    quint64 m_generation = 1;
};

#pragma once

// Another program with the store open, as a user's sqlite3 session has it:
// statements run outside the container (links and checks unenforced, as the
// shell leaves them), and it can hold the store's write lock in a transaction
// left open.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <atomic>

class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
        : m_name(QStringLiteral("other-program-%1").arg(nextConnection()++)) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        EXPECT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
    }
    ~OtherProgram() {
        release();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs the statements in turn, up to the first that fails.
    void exec(const QStringList& statements) {
        QSqlQuery q(m_db);
        for (const QString& s : statements) {
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    void exec(const QString& statement) { exec(QStringList{statement}); }
    // The first column of the first row; invalid when there is none.
    QVariant scalar(const QString& sql) {
        QSqlQuery q(m_db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QSqlDatabase& database() { return m_db; }

    // A write transaction left open: the store's write lock is held.
    void holdWriteLock() {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_holding = true;
    }
    void release() {
        if (m_holding) {
            exec(QStringLiteral("ROLLBACK"));
            m_holding = false;
        }
    }

private:
    static std::atomic<int>& nextConnection() {
        static std::atomic<int> next{1};
        return next;
    }

    QString m_name;
    QSqlDatabase m_db;
    bool m_holding = false;
};

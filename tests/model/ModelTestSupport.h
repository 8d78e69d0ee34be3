#pragma once

// A store in a private temporary folder for the model tests.

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "support/OtherProgram.h"
#include "support/StoreOpening.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class StoreFixture : public ::testing::Test {
protected:
    QString storePath() const { return m_dir.filePath(QStringLiteral("ModbusQuillon.store")); }

    DBStoreConfiguration configuration(int autosaveMs = 1000) const {
        DBStoreConfiguration c;
        c.storePath = storePath();
        c.busyTimeoutMilliseconds = 50;
        c.autosaveDelayMilliseconds = autosaveMs;
        return c;
    }

    // Deletes the store and its companions, for a case that starts anew.
    void removeStore() const {
        for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            QFile::remove(storePath() + suffix);
        }
    }

    // Opens the store or fails the test.
    std::unique_ptr<DBModelContainer> open(int autosaveMs = 1000) {
        return openStoreOrFail(configuration(autosaveMs));
    }

    // Runs statements on a connection of the test's own, outside the container.
    void rawExec(const QStringList& statements) const {
        OtherProgram(storePath()).exec(statements);
    }

    // The first column of the first row of a query on a connection of the test's own.
    QVariant rawScalar(const QString& sql) const { return OtherProgram(storePath()).scalar(sql); }

    QTemporaryDir m_dir;
};

// Prints the failure of a store operation.
template <class T>::testing::AssertionResult succeeded(const DBResult<T>& result) {
    if (result) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << result.error().description.toStdString();
}

// Counts of every entity in a context, in the schema's order.
inline std::vector<qsizetype> entityCounts(DBModelContext& ctx) {
    using namespace DBSchemaV1;
    return {
        ctx.fetchCount<DBModelApp>().value(),      ctx.fetchCount<DBModelDevice>().value(),
        ctx.fetchCount<DBModelFunction>().value(), ctx.fetchCount<DBModelMacro>().value(),
        ctx.fetchCount<DBModelRequest>().value(),  ctx.fetchCount<DBModelMacroRequest>().value(),
        ctx.fetchCount<DBModelPanel>().value(),    ctx.fetchCount<DBModelPanelItem>().value()};
}

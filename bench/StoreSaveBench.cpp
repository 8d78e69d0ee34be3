// Saving N new, N edited (one property each) and N deleted Requests through a
// context, beside the same statements written by hand: one prepared statement
// in one transaction on the same connection. The ratio of the two is the
// price of the context's bookkeeping (the plan, the link checks, the pending
// lists, the merge into other contexts).
//
//   build/bench/StoreSaveBench --benchmark_filter=Requests
//
// Processor time is what to compare: a commit's wait for the disk is the same
// on both sides and is not processor time.

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStore.h"
#include "model/DBStoreMapping.h"

#include "BenchStore.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <vector>

using DBSchemaV1::DBModelRequest;

namespace {

enum Change : int64_t { inserted, edited, deleted };

// An empty store with a context that saves only when told to.
struct Store {
    BenchStore store;
    std::unique_ptr<DBModelContext> context;

    // False (and the benchmark skipped) when the store cannot be opened.
    bool open(benchmark::State& state) {
        if (!store.create()) {
            state.SkipWithError("the store could not be opened");
            return false;
        }
        context = store.container->makeContext();
        return true;
    }
    QSqlDatabase& database() { return store.container->store()->database(); }

    QList<DBModelRequest*> createRequests(int count) {
        QList<DBModelRequest*> out;
        for (int n = 0; n < count; ++n) {
            out << context->create<DBModelRequest>(true, QStringLiteral("R%1").arg(n),
                                                   QStringLiteral("Request %1").arg(n));
        }
        return out;
    }
};

bool exec(QSqlQuery& q) {
    const bool ok = q.exec();
    if (!ok) {
        qWarning("StoreSaveBench: %s", qPrintable(q.lastError().text()));
    }
    return ok;
}

// The rows of the Requests table, read by hand.
std::vector<qlonglong> storedRows(QSqlDatabase& db) {
    std::vector<qlonglong> rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT \"pk\" FROM \"DBModelRequest\""));
    while (q.next()) {
        rows.push_back(q.value(0).toLongLong());
    }
    return rows;
}

// The timed parts, one call per iteration, each a function of its own so that
// an instruction count (valgrind --tool=callgrind --toggle-collect='*timed*')
// can take exactly them, whatever else the machine does.
[[gnu::noinline]] bool timedSave(DBModelContext& context) {
    return static_cast<bool>(context.save());
}
template <class Write> [[gnu::noinline]] bool timedByHand(const Write& write) {
    return write();
}

// Through the context: the timed part is one save.
void BM_SaveRequests(benchmark::State& state) {
    const auto change = static_cast<Change>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Store store;
    if (!store.open(state)) {
        return;
    }
    QList<DBModelRequest*> kept;
    if (change == edited) {
        kept = store.createRequests(count);
        store.context->save();
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<DBModelRequest*> requests;
        switch (change) {
        case inserted:
            requests = store.createRequests(count);
            break;
        case edited:
            ++round;
            for (DBModelRequest* r : std::as_const(kept)) {
                r->setName(QStringLiteral("Request %1").arg(round));
            }
            break;
        case deleted:
            requests = store.createRequests(count);
            store.context->save();
            for (DBModelRequest* r : std::as_const(requests)) {
                store.context->deleteObject(r);
            }
            break;
        }
        state.ResumeTiming();
        if (!timedSave(*store.context)) {
            state.SkipWithError("the save failed");
            return;
        }
        state.PauseTiming();
        if (change == inserted) {
            for (DBModelRequest* r : std::as_const(requests)) {
                store.context->deleteObject(r);
            }
            store.context->save();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// By hand: the same statement prepared once and run for each Request in one
// transaction, the values taken from the same objects.
void BM_HandWrittenRequests(benchmark::State& state) {
    const auto change = static_cast<Change>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    Store store;
    if (!store.open(state)) {
        return;
    }
    QSqlDatabase& db = store.database();
    const DBEntityInfo& info = DBStoreMapping::info(DBEntityKind::request);
    std::vector<std::unique_ptr<DBModelRequest>> values;
    for (int n = 0; n < count; ++n) {
        values.push_back(std::make_unique<DBModelRequest>(true, QStringLiteral("R%1").arg(n),
                                                          QStringLiteral("Request %1").arg(n)));
    }
    const auto insertAll = [&] {
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.prepare(DBStoreMapping::insertSql(DBEntityKind::request));
        for (const auto& request : values) {
            int position = 0;
            for (size_t slot = 0; slot < info.toOne.size(); ++slot) {
                q.bindValue(position++, QVariant(QMetaType::fromType<qlonglong>()));
            }
            for (const DBFieldInfo& f : info.fields) {
                q.bindValue(position++, f.get(*request));
            }
            if (!exec(q)) {
                return false;
            }
        }
        q.finish();
        return q.exec(QStringLiteral("COMMIT"));
    };
    const auto run = [&](const QString& sql, const std::vector<qlonglong>& rows, int round) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.prepare(sql);
        for (const qlonglong row : rows) {
            int position = 0;
            if (round >= 0) {
                q.bindValue(position++, QStringLiteral("Request %1").arg(round));
            }
            q.bindValue(position, row);
            if (!exec(q)) {
                return false;
            }
        }
        q.finish();
        return q.exec(QStringLiteral("COMMIT"));
    };
    const QString rename =
        QStringLiteral("UPDATE \"DBModelRequest\" SET \"name\" = ? WHERE \"pk\" = ?");
    const QString remove = QStringLiteral("DELETE FROM \"DBModelRequest\" WHERE \"pk\" = ?");
    if (change == edited) {
        insertAll();
    }
    std::vector<qlonglong> rows = storedRows(db);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (change == deleted) {
            insertAll();
            rows = storedRows(db);
        }
        state.ResumeTiming();
        ++round;
        const bool ok = timedByHand([&] {
            switch (change) {
            case inserted:
                return insertAll();
            case edited:
                return run(rename, rows, round);
            case deleted:
                return run(remove, rows, -1);
            }
            return false;
        });
        if (!ok) {
            state.SkipWithError("a statement failed");
            return;
        }
        state.PauseTiming();
        if (change == inserted) {
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM \"DBModelRequest\""));
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"change", "N"});
    for (const int64_t change : {inserted, edited, deleted}) {
        for (const int64_t n : {1, 100, 2000}) {
            b->Args({change, n});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_SaveRequests)->Apply(arguments);
BENCHMARK(BM_HandWrittenRequests)->Apply(arguments);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return BenchSupport::runSpecifiedBenchmarks(argc, argv);
}

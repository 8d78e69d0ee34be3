// The store with 1,000 Requests at their creation values: saving them, the size of
// the store file, and reopening the store and loading them all.

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int requestCount = 1000;

DBStoreConfiguration configurationAt(const QString& path) {
    DBStoreConfiguration c;
    c.storePath = path;
    return c;
}

// Writes 1,000 Requests into a new store at path; false on any failure.
bool writeRequests(const QString& path) {
    auto created = DBModelContainer::create(configurationAt(path));
    if (!created) {
        return false;
    }
    auto ctx = created.value()->makeContext();
    for (int i = 0; i < requestCount; ++i) {
        ctx->create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("R%1").arg(i),
                                                QStringLiteral("Request %1").arg(i));
    }
    return static_cast<bool>(ctx->save());
}

void BM_Save1000Requests(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ModbusQuillon.store"));
        if (!writeRequests(path)) {
            state.SkipWithError("saving failed");
            return;
        }
        // Closed: the write-ahead log is folded into the file.
        bytes = QFileInfo(path).size();
    }
    state.counters["store_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Save1000Requests)->Unit(benchmark::kMillisecond);

void BM_Reopen1000Requests(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ModbusQuillon.store"));
    if (!writeRequests(path)) {
        state.SkipWithError("saving failed");
        return;
    }
    qsizetype coils = 0;
    for (auto _ : state) {
        auto created = DBModelContainer::create(configurationAt(path));
        if (!created) {
            state.SkipWithError("reopening failed");
            return;
        }
        auto ctx = created.value()->makeContext();
        auto requests = ctx->fetch<DBSchemaV1::DBModelRequest>();
        if (!requests || requests.value().size() != requestCount) {
            state.SkipWithError("loading failed");
            return;
        }
        // Every list is readable at full length.
        for (const auto* r : requests.value()) {
            coils += r->modBusCoilStates().size() + r->modBusRegisterValues().size();
        }
        benchmark::DoNotOptimize(coils);
    }
    state.counters["store_bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_Reopen1000Requests)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

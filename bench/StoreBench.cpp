// The store with 1,000 Requests at their creation values: saving them, the size of
// the store file, and reopening the store and loading them all; and the store
// under the live lists of open windows (below).

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBQueryModel.h"
#include "model/DBSchemaV1.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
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

// The store under open windows: 2,000 Requests on 10 Devices and 10 panels, with
// the four live lists the windows keep open (name-sorted Requests, Devices,
// enabled Read Requests with a Device caption, panels with their Devices).
// Goals: a register-entry write 20 us or less; a rename that re-sorts the
// 2,000 rows 1 ms or less; a Device rename repainting its 200 captions 1 ms or less.

constexpr int liveRequestCount = 2000;
constexpr int liveDeviceCount = 10;
constexpr int livePanelCount = 10;

QString deviceCaption(const DBSchemaV1::DBModelRequest& r) {
    return (r.device() ? r.device()->name() : QStringLiteral("No Device")) +
           QStringLiteral(" \u2014 ") +
           (r.function() ? r.function()->name() : QStringLiteral("No Function"));
}

QString panelDevices(const DBSchemaV1::DBModelPanel& p) {
    QStringList names;
    for (const auto* item : p.items()) {
        if (item->request() && item->request()->device() &&
            !names.contains(item->request()->device()->name())) {
            names << item->request()->device()->name();
        }
    }
    return names.join(QStringLiteral(", "));
}

struct LiveStore {
    QTemporaryDir dir;
    std::unique_ptr<DBModelContainer> container;
    std::unique_ptr<DBModelContext> ctx;
    std::vector<DBSchemaV1::DBModelDevice*> devices;
    std::vector<DBSchemaV1::DBModelRequest*> requests;
    std::unique_ptr<DBQueryModel> requestList;
    std::unique_ptr<DBQueryModel> deviceList;
    std::unique_ptr<DBQueryModel> readRequestList;
    std::unique_ptr<DBQueryModel> panelList;

    // 2,000 saved Requests; with `lists`, the four lists open.
    bool setUp(bool lists, bool declared = true) {
        using namespace DBSchemaV1;
        auto created = DBModelContainer::create(
            configurationAt(dir.filePath(QStringLiteral("ModbusQuillon.store"))));
        if (!created) {
            return false;
        }
        container = std::move(created).value();
        ctx = container->makeContext();
        auto* read =
            ctx->create<DBModelFunction>(true, false, QStringLiteral("Read Holding Registers"), 3,
                                         QStringLiteral("Read"), QString(), QString());
        for (int d = 0; d < liveDeviceCount; ++d) {
            devices.push_back(ctx->create<DBModelDevice>(
                QStringLiteral("Device %1").arg(d, 2, 10, QLatin1Char('0')),
                QStringLiteral("10.0.0.%1").arg(d + 1), 502, 1));
        }
        for (int i = 0; i < liveRequestCount; ++i) {
            auto* r = ctx->create<DBModelRequest>(
                true, QStringLiteral("R%1").arg(i),
                QStringLiteral("Request %1").arg(i, 4, 10, QLatin1Char('0')));
            // Each Device's Requests are spread over the whole name order.
            r->setDevice(devices[static_cast<size_t>(i % liveDeviceCount)]);
            r->setFunction(read);
            requests.push_back(r);
        }
        for (int p = 0; p < livePanelCount; ++p) {
            auto* panel = ctx->create<DBModelPanel>(QStringLiteral("Panel %1").arg(p), true);
            for (int k = 0; k < 10; ++k) {
                ctx->create<DBModelPanelItem>(panel, requests[static_cast<size_t>(p * 10 + k)],
                                              nullptr, k);
            }
        }
        if (!ctx->save()) {
            return false;
        }
        if (lists) {
            open(declared);
        }
        return true;
    }

    // Without the declarations every list follows every change, as a list that
    // declares nothing does.
    void open(bool declared) {
        using namespace DBSchemaV1;
        const auto reads = [declared](std::initializer_list<QByteArray> paths) {
            return declared ? DBQueryDependencies(paths) : DBQueryDependencies();
        };
        requestList = DBQueryModel::create<DBModelRequest>(
            *ctx, {.sortBy = {dbSortBy(&DBModelRequest::name)}},
            [](const DBModelRequest& r) { return QVariant(r.name()); }, reads({"name"}));
        deviceList = DBQueryModel::create<DBModelDevice>(
            *ctx, {.sortBy = {dbSortBy(&DBModelDevice::name)}},
            [](const DBModelDevice& d) { return QVariant(d.name()); }, reads({"name"}));
        readRequestList = DBQueryModel::create<DBModelRequest>(
            *ctx,
            {.predicate =
                 [](const DBModelRequest& r) {
                     return r.enabled() && r.device() != nullptr && r.function() != nullptr &&
                            r.function()->requestType() == QStringLiteral("Read");
                 },
             .sortBy = {dbSortBy(&DBModelRequest::name)}},
            [](const DBModelRequest& r) {
                return QVariant(r.name() + QLatin1Char('\n') + deviceCaption(r));
            },
            reads({"name", "enabled", "device.name", "function.name", "function.requestType"}));
        panelList = DBQueryModel::create<DBModelPanel>(
            *ctx, {.sortBy = {dbSortBy(&DBModelPanel::name)}},
            [](const DBModelPanel& p) {
                return QVariant(p.name() + QLatin1Char('\n') + panelDevices(p));
            },
            reads({"name", "items.request.device.name"}));
    }
};

// One cell of the register matrix: one entry of a Request's register list.
void BM_RegisterEntryWrite(benchmark::State& state) {
    LiveStore store;
    if (!store.setUp(state.range(0) != 0, state.range(1) != 0)) {
        state.SkipWithError("setting up the store failed");
        return;
    }
    auto* request = store.requests[1000];
    // The first write copies the shared creation list; that is not what is timed.
    request->setModBusRegisterValuesEntry(0, 1);
    std::uint16_t value = 1;
    for (auto _ : state) {
        request->setModBusRegisterValuesEntry(0x10, ++value);
    }
    benchmark::DoNotOptimize(request->modBusRegisterValues().at(0x10));
}
BENCHMARK(BM_RegisterEntryWrite)
    ->ArgNames({"lists", "declared"})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

// A Request renamed from the top of the name order to its bottom and back.
void BM_RenameResorts(benchmark::State& state) {
    LiveStore store;
    if (!store.setUp(true)) {
        state.SkipWithError("setting up the store failed");
        return;
    }
    auto* request = store.requests[0];
    bool last = false;
    for (auto _ : state) {
        last = !last;
        request->setName(last ? QStringLiteral("Request 9999") : QStringLiteral("Request 0000"));
    }
    const int expected = last ? liveRequestCount - 1 : 0;
    if (store.requestList->rowOf(request) != expected ||
        store.readRequestList->rowOf(request) != expected) {
        state.SkipWithError("the renamed Request is not where its name sorts");
    }
}
BENCHMARK(BM_RenameResorts)->Unit(benchmark::kMicrosecond);

// A Device renamed: the captions of its 200 Requests repaint.
void BM_DeviceRenameRepaintsCaptions(benchmark::State& state) {
    LiveStore store;
    if (!store.setUp(true)) {
        state.SkipWithError("setting up the store failed");
        return;
    }
    auto* device = store.devices[5];
    QSet<int> repainted;
    QObject::connect(store.readRequestList.get(), &QAbstractItemModel::dataChanged,
                     [&repainted](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row) {
                             repainted.insert(row);
                         }
                     });
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        device->setName(renamed ? QStringLiteral("Device 05 (hall)") : QStringLiteral("Device 05"));
    }
    state.counters["captions_repainted"] = static_cast<double>(repainted.size());
    if (repainted.size() != liveRequestCount / liveDeviceCount) {
        state.SkipWithError("not exactly the Device's captions were repainted");
    }
}
BENCHMARK(BM_DeviceRenameRepaintsCaptions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return BenchSupport::runSpecifiedBenchmarks(argc, argv);
}

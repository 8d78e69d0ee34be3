// The execution engine's cost on top of the Modbus TCP client, against a
// libmodbus server on loopback:
// - the bare client transaction and the engine's round trip (startRequest to
//   the end of the event stream) for the same Read Holding Registers request,
//   in one run, with the engine's overhead printed at the end (goal: 10 %);
// - 200 executions on 200 Devices started at once: all must complete, and the
//   longest main-thread stall seen by a 1 ms timer is reported (goal: 16 ms).
#include "engine/ExecutionManager.h"
#include "engine/RequestExecution.h"
#include "modbus/EventLoopResumer.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "support/LibmodbusServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the benchmarks: one server, one store, one engine.
struct Bench {
    LibmodbusServer server;
    QTemporaryDir dir;
    std::unique_ptr<DBModelContainer> container;
    std::unique_ptr<ExecutionManager> manager;
    DBSchemaV1::DBModelRequest* request = nullptr;      // on the first Device
    std::vector<DBSchemaV1::DBModelRequest*> perDevice; // one Request on each of 200 Devices
    double clientSecondsPerTransaction = 0;
    double engineSecondsPerExecution = 0;
    double clientMedianUs = 0;
    double engineMedianUs = 0;

    bool setUp() {
        LibmodbusServer::Options options;
        if (!server.start(options)) {
            std::fprintf(stderr, "libmodbus server: %s\n", server.errorText().c_str());
            return false;
        }
        DBStoreConfiguration configuration;
        configuration.storePath = dir.filePath(QStringLiteral("ModbusQuillon.store"));
        auto created = DBModelContainer::create(configuration);
        if (!created) {
            return false;
        }
        container = std::move(created).value();
        auto& context = container->mainContext();
        context.setAutosaveEnabled(false);
        auto* app = context.create<DBSchemaV1::DBModelApp>();
        auto* function = context.create<DBSchemaV1::DBModelFunction>(
            true, false, QStringLiteral("Read Holding Registers"), 3, QStringLiteral("Read"),
            QString(), QString());
        for (int i = 0; i < 200; ++i) {
            auto* device = context.create<DBSchemaV1::DBModelDevice>(
                QStringLiteral("Device %1").arg(i), QStringLiteral("127.0.0.1"), server.port(), 1);
            auto* r = context.create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("R"),
                                                                 QStringLiteral("Read"));
            r->setDevice(device);
            r->setFunction(function);
            r->setModBusRegisterStartAddress(0);
            r->setModBusRegisterQuantity(10);
            perDevice.push_back(r);
        }
        request = perDevice.front();
        manager = ExecutionManager::create(app);
        return true;
    }
};

Bench* bench = nullptr;

// Runs the event loop until `done` holds; false after 30 s.
template <class Done> bool spin(Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QCoro::Task<> readToEnd(ExecutionEventStream stream, bool* ended, bool* succeeded) {
    while (auto event = co_await stream.next()) {
        if (const auto* completed = event->get<ExecutionEvent::Completed>()) {
            *succeeded = completed->result.is<ExecutionResult::Success>();
        }
    }
    *ended = true;
}

QCoro::Task<> transaction(ModbusTCPClient& client, ModbusTCPRequest request, bool* done,
                          bool* succeeded) {
    const auto result = co_await client.performTransaction(std::move(request));
    *succeeded = result.is<ModbusTCPResult::Success>();
    *done = true;
}

QCoro::Task<> execute(ExecutionContext context, RequestExecutionSnapshot snapshot, bool* done,
                      bool* succeeded) {
    const auto result = co_await executeRequest(context, snapshot, false);
    *succeeded = result.is<RequestExecutionResult::Success>();
    *done = true;
}

void BM_ClientTransaction(benchmark::State& state) {
    ModbusTCPClient client(ModbusTCPClientConfiguration{3.0, 3.0});
    const ModbusTCPRequest request{{"127.0.0.1", bench->server.port(), 1},
                                   {0x03, 0x00, 0x00, 0x00, 0x0A}};
    for (auto _ : state) {
        bool done = false;
        bool succeeded = false;
        transaction(client, request, &done, &succeeded);
        if (!spin([&] { return done; }) || !succeeded) {
            state.SkipWithError("transaction failed");
            return;
        }
    }
}

// The main-thread cost of a start: checks, snapshot, record, queued task
// start; the execution is cancelled at once and its task drained now and then.
void BM_StartRequest(benchmark::State& state) {
    auto& manager = *bench->manager;
    int started = 0;
    for (auto _ : state) {
        manager.cancelExecution(manager.startRequest(*bench->request));
        if (++started % 256 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::processEvents();
}

// One event-loop turn as the engine takes it: a function run soon and the
// spin that runs it. An execution takes more of these than a bare transaction
// (its deferred start and the wake of the stream's reader), which is most of
// its overhead.
void BM_EventLoopTurn(benchmark::State& state) {
    for (auto _ : state) {
        bool ran = false;
        EventLoopResumer::runSoon(QCoreApplication::instance(), [&ran] { ran = true; });
        spin([&] { return ran; });
    }
}

// One execution of the bench's Request through the engine, read to the end of
// its stream; false when it did not end in success.
bool engineRoundTrip(ExecutionManager& manager) {
    const QUuid id = manager.startRequest(*bench->request);
    bool ended = false;
    bool succeeded = false;
    readToEnd(*manager.eventStream(id), &ended, &succeeded);
    const bool ok = spin([&] { return ended; }) && succeeded;
    manager.detachExecution(id);
    return ok;
}

void BM_EngineRoundTrip(benchmark::State& state) {
    auto& manager = *bench->manager;
    for (auto _ : state) {
        if (!engineRoundTrip(manager)) {
            state.SkipWithError("execution failed");
            return;
        }
    }
}

// Both round trips alternately in one loop, so that a change in the
// machine's load hits both alike; the overhead is taken from the medians.
void BM_InterleavedOverhead(benchmark::State& state) {
    auto& manager = *bench->manager;
    ModbusTCPClient client(ModbusTCPClientConfiguration{3.0, 3.0});
    const ModbusTCPRequest request{{"127.0.0.1", bench->server.port(), 1},
                                   {0x03, 0x00, 0x00, 0x00, 0x0A}};
    std::vector<double> clientUs;
    std::vector<double> engineUs;
    std::vector<double> executionUs;
    const ExecutionContext context{
        std::make_shared<DeviceReservationManager>(),
        std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0}),
        {},
        {}};
    const RequestExecutionSnapshot snapshot{
        QUuid::createUuid(),
        {QUuid::createUuid(), "127.0.0.1", bench->server.port(), 1},
        {0x03, {0x00, 0x00, 0x00, 0x0A}}};
    for (auto _ : state) {
        auto begin = Clock::now();
        bool done = false;
        bool succeeded = false;
        transaction(client, request, &done, &succeeded);
        if (!spin([&] { return done; }) || !succeeded) {
            state.SkipWithError("transaction failed");
            return;
        }
        clientUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());

        begin = Clock::now();
        if (!engineRoundTrip(manager)) {
            state.SkipWithError("execution failed");
            return;
        }
        engineUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());

        // The request execution alone: reservation, transaction, parse, release.
        begin = Clock::now();
        bool executed = false;
        execute(context, snapshot, &executed, &succeeded);
        if (!spin([&] { return executed; }) || !succeeded) {
            state.SkipWithError("request execution failed");
            return;
        }
        executionUs.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    bench->clientMedianUs = median(clientUs);
    bench->engineMedianUs = median(engineUs);
    state.counters["client_median_us"] = bench->clientMedianUs;
    state.counters["engine_median_us"] = bench->engineMedianUs;
    state.counters["request_execution_median_us"] = median(executionUs);
    state.counters["overhead_pct"] = 100.0 * (bench->engineMedianUs / bench->clientMedianUs - 1.0);
}

void BM_TwoHundredDevicesAtOnce(benchmark::State& state) {
    auto& manager = *bench->manager;
    double longestStallMs = 0;
    double longestStartMs = 0;
    for (auto _ : state) {
        const std::size_t count = bench->perDevice.size();
        std::vector<char> ended(count, 0);
        std::vector<char> succeeded(count, 0);

        // A 1 ms timer: the longest gap between two ticks beyond its period is a stall.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        auto last = Clock::now();
        double longest = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longest = std::max(longest,
                               std::chrono::duration<double, std::milli>(now - last).count() - 1.0);
            last = now;
        });
        ticker.start();
        last = Clock::now();

        const auto startAll = Clock::now();
        std::vector<QUuid> ids;
        for (std::size_t i = 0; i < count; ++i) {
            ids.push_back(manager.startRequest(*bench->perDevice[i]));
            readToEnd(*manager.eventStream(ids.back()), reinterpret_cast<bool*>(&ended[i]),
                      reinterpret_cast<bool*>(&succeeded[i]));
        }
        // Starting them is main-thread work too.
        const double startMs =
            std::chrono::duration<double, std::milli>(Clock::now() - startAll).count();
        longestStartMs = std::max(longestStartMs, startMs);
        longest = std::max(longest, startMs);
        const bool allEnded = spin(
            [&] { return std::all_of(ended.begin(), ended.end(), [](char e) { return e != 0; }); });
        ticker.stop();
        for (const auto& id : ids) {
            manager.detachExecution(id);
        }
        if (!allEnded ||
            !std::all_of(succeeded.begin(), succeeded.end(), [](char s) { return s != 0; })) {
            state.SkipWithError("not every execution completed with success");
            return;
        }
        longestStallMs = std::max(longestStallMs, longest);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["start_200_ms"] = longestStartMs;
    state.counters["executions"] = static_cast<double>(bench->perDevice.size());
}

// Keeps the mean time per iteration of the two round-trip benchmarks.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.iterations == 0 || run.error_occurred) {
                continue;
            }
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.benchmark_name().rfind("BM_ClientTransaction", 0) == 0) {
                bench->clientSecondsPerTransaction = seconds;
            } else if (run.benchmark_name().rfind("BM_EngineRoundTrip", 0) == 0) {
                bench->engineSecondsPerExecution = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_ClientTransaction)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_EngineRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_EventLoopTurn)->UseRealTime();
BENCHMARK(BM_StartRequest);
BENCHMARK(BM_InterleavedOverhead)->UseRealTime()->Iterations(4000);
BENCHMARK(BM_TwoHundredDevicesAtOnce)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench state;
    if (!state.setUp()) {
        return 1;
    }
    bench = &state;
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (state.clientSecondsPerTransaction > 0 && state.engineSecondsPerExecution > 0) {
        std::printf(
            "Engine round trip %.1f us, bare transaction %.1f us: the engine adds %.1f %%"
            " (goal: at most 10 %%)\n",
            state.engineSecondsPerExecution * 1e6, state.clientSecondsPerTransaction * 1e6,
            100.0 * (state.engineSecondsPerExecution / state.clientSecondsPerTransaction - 1.0));
    }
    if (state.clientMedianUs > 0) {
        std::printf("Interleaved medians: engine %.1f us, bare transaction %.1f us: the engine"
                    " adds %.1f %%\n",
                    state.engineMedianUs, state.clientMedianUs,
                    100.0 * (state.engineMedianUs / state.clientMedianUs - 1.0));
    }
    bench = nullptr;
    state.manager.reset();
    benchmark::Shutdown();
    return 0;
}

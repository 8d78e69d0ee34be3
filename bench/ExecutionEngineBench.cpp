// The execution engine's cost on top of the Modbus TCP client, against
// libmodbus servers on loopback, measured as the application runs: in a
// running event loop that blocks while it waits.
// - The bare client transaction, the request execution alone (reservation,
//   transaction, parse, release) and the engine's round trip (startRequest to
//   the end of the event stream) for the same Read Holding Registers request,
//   in interleaved blocks, with the server on the client's processor and on
//   another one. The summary reads only the medians of the blocks: what the
//   engine adds (goal: at most 10 %) and the event-loop turns each takes.
// - 200 executions on 200 Devices started at once: all must complete, and
//   the longest main-thread stall seen by a 1 ms timer is reported (goal: at
//   most 8 ms on 2 processors, 16 ms on 1).
// The processors are those the program may run on (run it under taskset):
// the clients on the first, the separate-core server on the second.
// Option of our own: --rounds=N interleaved rounds per placement (default 300).
#include "AllocationCounter.h"
#include "BenchStore.h"
#include "BenchSupport.h"
#include "engine/ExecutionManager.h"
#include "engine/RequestExecution.h"
#include "modbus/EventLoopResumer.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "support/LibmodbusServer.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using BenchSupport::allowedProcessors;
using BenchSupport::median;
using BenchSupport::pinTo;
using BenchSupport::takeOption;
using BenchSupport::threadCpuMicroseconds;

using Clock = std::chrono::steady_clock;

enum Placement { sameCore, separateCore, placements };
const char* const placementNames[placements] = {"same core", "separate core"};

// Each timed iteration is a batch of this many operations in one running loop.
constexpr int batch = 10;

// What the interleaved blocks found, over all repetitions.
struct Samples {
    std::vector<double> bareUs;      // per transaction
    std::vector<double> executionUs; // per request execution
    std::vector<double> engineUs;    // per engine round trip
    std::vector<double> bareCpuUs;   // this thread's processor time, per transaction
    std::vector<double> engineCpuUs; // and per engine round trip
    std::vector<double> bareTurns;
    std::vector<double> engineTurns;
};

// Shared by the benchmarks: the servers, one store, one engine.
struct Bench {
    std::array<LibmodbusServer, placements> servers;
    std::array<int, placements> serverCpus{};
    int clientCpu = 0;
    int processors = 1;
    BenchStore store;
    std::unique_ptr<ExecutionManager> manager;
    std::array<DBSchemaV1::DBModelRequest*, placements> request{};
    std::vector<DBSchemaV1::DBModelRequest*> perDevice; // one Request on each of 200 Devices
    std::array<Samples, placements> samples;
    double longestStallMs = -1;
    double longestStallCpuMs = 0;
    int rounds = 300;

    bool setUp() {
        for (int placement = 0; placement < placements; ++placement) {
            LibmodbusServer::Options options;
            options.cpu = serverCpus[placement];
            if (!servers[placement].start(options)) {
                std::fprintf(stderr, "libmodbus server: %s\n",
                             servers[placement].errorText().c_str());
                return false;
            }
        }
        if (!store.open()) {
            return false;
        }
        DBModelContext& context = store.context();
        context.setAutosaveEnabled(false);
        auto* function = store.readHoldingRegisters;
        const auto makeRequest = [&](std::uint16_t port) {
            auto* device = context.create<DBSchemaV1::DBModelDevice>(
                QStringLiteral("Device"), QStringLiteral("127.0.0.1"), port, 1);
            auto* r = context.create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("R"),
                                                                 QStringLiteral("Read"));
            r->setDevice(device);
            r->setFunction(function);
            r->setModBusRegisterStartAddress(0);
            r->setModBusRegisterQuantity(10);
            return r;
        };
        for (int placement = 0; placement < placements; ++placement) {
            request[placement] = makeRequest(servers[placement].port());
        }
        for (int i = 0; i < 200; ++i) {
            perDevice.push_back(makeRequest(servers[separateCore].port()));
        }
        manager = ExecutionManager::create(store.app);
        return true;
    }

    ModbusTCPRequest clientRequest(int placement) const {
        return {{"127.0.0.1", servers[placement].port(), 1}, {0x03, 0x00, 0x00, 0x00, 0x0A}};
    }

    RequestExecutionSnapshot snapshot(int placement) const {
        return {QUuid::createUuid(),
                {QUuid::createUuid(), "127.0.0.1", servers[placement].port(), 1},
                {0x03, {0x00, 0x00, 0x00, 0x0A}}};
    }
};

Bench* bench = nullptr;

// Counts the event loop's turns: one each time it wakes from waiting.
class TurnCounter {
public:
    TurnCounter() {
        m_connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                        &QAbstractEventDispatcher::awake, [this] { ++m_turns; });
    }
    ~TurnCounter() { QObject::disconnect(m_connection); }
    std::uint64_t turns() const { return m_turns; }

private:
    QMetaObject::Connection m_connection;
    std::uint64_t m_turns = 0;
};

// Runs the task in an event loop that blocks while it waits, to its end;
// false after 60 s or when the task says so.
bool runInLoop(QCoro::Task<bool> task) {
    QEventLoop loop;
    std::optional<bool> ok;
    auto continuation = task.then([&](bool value) {
        ok = value;
        loop.quit();
    });
    if (!ok) {
        // A timer of its own, gone with the call: a single-shot timer with a
        // context would stay registered for its whole minute, and hundreds of
        // them would slow every timer the loop registers meanwhile.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(std::chrono::seconds(60));
        loop.exec();
    }
    return ok.value_or(false);
}

QCoro::Task<bool> bareTransactions(ModbusTCPClient& client, ModbusTCPRequest request, int count) {
    for (int i = 0; i < count; ++i) {
        const auto result = co_await client.performTransaction(request);
        if (!result.is<ModbusTCPResult::Success>()) {
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> requestExecutions(ExecutionContext context, RequestExecutionSnapshot snapshot,
                                    int count) {
    for (int i = 0; i < count; ++i) {
        const auto result = co_await executeRequest(context, snapshot, false);
        if (!result.is<RequestExecutionResult::Success>()) {
            co_return false;
        }
    }
    co_return true;
}

// Reads an execution's stream to its end; true when it completed with success.
QCoro::Task<bool> readToEnd(ExecutionEventStream stream) {
    bool succeeded = false;
    while (auto event = co_await stream.next()) {
        if (const auto* completed = event->get<ExecutionEvent::Completed>()) {
            succeeded = completed->result.is<ExecutionResult::Success>();
        }
    }
    co_return succeeded;
}

// Executions one after the other, as a window that starts the next when the
// last one has ended.
QCoro::Task<bool> engineRoundTrips(ExecutionManager& manager,
                                   const DBSchemaV1::DBModelRequest& request, int count) {
    for (int i = 0; i < count; ++i) {
        const QUuid id = manager.startRequest(request);
        const bool succeeded = co_await readToEnd(*manager.eventStream(id));
        manager.detachExecution(id);
        if (!succeeded) {
            co_return false;
        }
    }
    co_return true;
}

ExecutionContext standaloneContext() {
    return {std::make_shared<DeviceReservationManager>(),
            std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0}),
            {},
            {}};
}

void BM_BareTransaction(benchmark::State& state) {
    const int placement = static_cast<int>(state.range(0));
    ModbusTCPClient client(ModbusTCPClientConfiguration{3.0, 3.0});
    for (auto _ : state) {
        if (!runInLoop(bareTransactions(client, bench->clientRequest(placement), batch))) {
            state.SkipWithError("transaction failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel(placementNames[placement]);
}

void BM_EngineRoundTrip(benchmark::State& state) {
    const int placement = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!runInLoop(engineRoundTrips(*bench->manager, *bench->request[placement], batch))) {
            state.SkipWithError("execution failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel(placementNames[placement]);
}

// One event-loop turn as the engine takes it: a coroutine resumed after the
// loop has turned once, in a loop that blocks while it waits.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        EventLoopResumer::resumeAfterTurn(handle);
    }
    void await_resume() const noexcept {}
};

QCoro::Task<bool> turns(int count) {
    for (int i = 0; i < count; ++i) {
        co_await NextTurn{};
    }
    co_return true;
}

void BM_EventLoopTurn(benchmark::State& state) {
    constexpr int perIteration = 100;
    for (auto _ : state) {
        runInLoop(turns(perIteration));
    }
    state.SetItemsProcessed(state.iterations() * perIteration);
}

// The main-thread cost of a start: checks, snapshot, record, queued task
// start; the execution is cancelled at once and its task drained now and then.
void BM_StartRequest(benchmark::State& state) {
    auto& manager = *bench->manager;
    int started = 0;
    for (auto _ : state) {
        manager.cancelExecution(manager.startRequest(*bench->request[separateCore]));
        if (++started % 256 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::processEvents();
}

// Rounds of blocks of the three, in turn (rotating who goes first), so that
// a change in the machine's load hits them alike; each block's time per
// operation and turns per operation go into the samples, which collect over
// repetitions too.
void BM_Interleaved(benchmark::State& state) {
    const int placement = static_cast<int>(state.range(0));
    Samples& samples = bench->samples[placement];
    ModbusTCPClient client(ModbusTCPClientConfiguration{3.0, 3.0});
    const ExecutionContext context = standaloneContext();
    const RequestExecutionSnapshot snapshot = bench->snapshot(placement);
    TurnCounter counter;
    for (auto _ : state) {
        for (int round = 0; round < bench->rounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                const int which = (round + turn) % 3;
                const auto begin = Clock::now();
                const double cpuBegin = threadCpuMicroseconds();
                const std::uint64_t turnsBefore = counter.turns();
                bool ok = false;
                switch (which) {
                case 0:
                    ok =
                        runInLoop(bareTransactions(client, bench->clientRequest(placement), batch));
                    break;
                case 1:
                    ok = runInLoop(requestExecutions(context, snapshot, batch));
                    break;
                default:
                    ok = runInLoop(
                        engineRoundTrips(*bench->manager, *bench->request[placement], batch));
                    break;
                }
                if (!ok) {
                    state.SkipWithError("an operation failed");
                    return;
                }
                const double us =
                    std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / batch;
                const double cpuUs = (threadCpuMicroseconds() - cpuBegin) / batch;
                const double turnsEach = static_cast<double>(counter.turns() - turnsBefore) / batch;
                switch (which) {
                case 0:
                    samples.bareUs.push_back(us);
                    samples.bareCpuUs.push_back(cpuUs);
                    samples.bareTurns.push_back(turnsEach);
                    break;
                case 1:
                    samples.executionUs.push_back(us);
                    break;
                default:
                    samples.engineUs.push_back(us);
                    samples.engineCpuUs.push_back(cpuUs);
                    samples.engineTurns.push_back(turnsEach);
                    break;
                }
            }
        }
    }
    const double bare = median(samples.bareUs);
    const double engine = median(samples.engineUs);
    state.counters["bare_us"] = bare;
    state.counters["execution_us"] = median(samples.executionUs);
    state.counters["engine_us"] = engine;
    state.counters["overhead_pct"] = 100.0 * (engine / bare - 1.0);
    state.SetLabel(placementNames[placement]);
}

// Reads one execution's stream to its end and counts it as ended.
QCoro::Task<> readAndCount(ExecutionEventStream stream, int* ended, int* succeeded,
                           QEventLoop* loop, int total) {
    const bool ok = co_await readToEnd(std::move(stream));
    *succeeded += ok ? 1 : 0;
    if (++*ended == total) {
        loop->quit();
    }
}

void BM_TwoHundredDevicesAtOnce(benchmark::State& state) {
    auto& manager = *bench->manager;
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
    double longestStartMs = 0;
    for (auto _ : state) {
        const int count = static_cast<int>(bench->perDevice.size());
        int ended = 0;
        int succeeded = 0;
        QEventLoop loop;

        // A 1 ms timer: the longest gap between two ticks beyond its period is
        // a stall. On a busy machine part of a gap can be the system running
        // something else, so the gap's processor time of this thread is kept too.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        auto last = Clock::now();
        double lastCpuUs = threadCpuMicroseconds();
        double longest = 0;
        double longestCpu = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            const double cpuUs = threadCpuMicroseconds();
            const double gap = std::chrono::duration<double, std::milli>(now - last).count() - 1.0;
            if (gap > longest) {
                longest = gap;
                longestCpu = (cpuUs - lastCpuUs) / 1000.0;
            }
            last = now;
            lastCpuUs = cpuUs;
        });
        ticker.start();
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(std::chrono::seconds(60));

        const auto startAll = Clock::now();
        const double startAllCpuUs = threadCpuMicroseconds();
        std::vector<QUuid> ids;
        for (auto* request : bench->perDevice) {
            ids.push_back(manager.startRequest(*request));
            readAndCount(*manager.eventStream(ids.back()), &ended, &succeeded, &loop, count);
        }
        // Starting them is main-thread work too.
        const double startMs =
            std::chrono::duration<double, std::milli>(Clock::now() - startAll).count();
        longestStartMs = std::max(longestStartMs, startMs);
        if (startMs > longest) {
            longest = startMs;
            longestCpu = (threadCpuMicroseconds() - startAllCpuUs) / 1000.0;
        }
        last = Clock::now();
        lastCpuUs = threadCpuMicroseconds();
        if (ended < count) {
            loop.exec();
        }
        ticker.stop();
        for (const auto& id : ids) {
            manager.detachExecution(id);
        }
        if (ended < count || succeeded < count) {
            state.SkipWithError("not every execution completed with success");
            return;
        }
        if (longest > longestStallMs) {
            longestStallMs = longest;
            longestStallCpuMs = longestCpu;
        }
    }
    if (longestStallMs > bench->longestStallMs) {
        bench->longestStallMs = longestStallMs;
        bench->longestStallCpuMs = longestStallCpuMs;
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["its_cpu_ms"] = longestStallCpuMs;
    state.counters["start_200_ms"] = longestStartMs;
    state.counters["processors"] = bench->processors;
}

// What an execution allocates, against a bare transaction: both one after the
// other as the benchmarks run them, their callers included.
void printAllocations(Bench& state) {
    constexpr int counted = 100;
    ModbusTCPClient client;
    const auto count = [](auto run) {
        AllocationCounter::Scope counting;
        const bool ok = run();
        return ok ? std::optional(counting.tally()) : std::nullopt;
    };
    const auto bare = count([&] {
        return runInLoop(bareTransactions(client, state.clientRequest(separateCore), counted));
    });
    const auto engine = count([&] {
        return runInLoop(engineRoundTrips(*state.manager, *state.request[separateCore], counted));
    });
    if (bare && engine) {
        std::printf("allocations per execution %.1f (the largest %zu bytes), per bare transaction"
                    " %.1f (the largest %zu bytes)\n",
                    double(engine->count) / counted, engine->largest, double(bare->count) / counted,
                    bare->largest);
    }
}

void printSummary(const Bench& state) {
    for (int placement = 0; placement < placements; ++placement) {
        const Samples& samples = state.samples[placement];
        if (samples.engineUs.empty()) {
            continue;
        }
        const double bare = median(samples.bareUs);
        const double engine = median(samples.engineUs);
        std::printf(
            "%s (server on processor %d), medians of %zu interleaved blocks: engine %.1f us,"
            " request execution %.1f us, bare transaction %.1f us: the engine adds %.1f %%"
            " (goal: at most 10 %%); processor time %.1f us against %.1f us; event-loop turns"
            " per execution %.2f, per bare transaction %.2f\n",
            placementNames[placement], state.serverCpus[placement], samples.engineUs.size(), engine,
            median(samples.executionUs), bare, 100.0 * (engine / bare - 1.0),
            median(samples.engineCpuUs), median(samples.bareCpuUs), median(samples.engineTurns),
            median(samples.bareTurns));
    }
    if (state.longestStallMs >= 0) {
        std::printf("200 Devices at once on %d processor(s): longest main-thread stall %.1f ms,"
                    " %.1f ms of it this thread's processor time (goal: at most %s)\n",
                    state.processors, state.longestStallMs, state.longestStallCpuMs,
                    state.processors >= 2 ? "8 ms on 2 processors" : "16 ms on 1 processor");
    }
}

} // namespace

BENCHMARK(BM_BareTransaction)
    ->Arg(sameCore)
    ->Arg(separateCore)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRoundTrip)
    ->Arg(sameCore)
    ->Arg(separateCore)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventLoopTurn)->UseRealTime();
BENCHMARK(BM_StartRequest);
BENCHMARK(BM_Interleaved)
    ->Arg(sameCore)
    ->Arg(separateCore)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TwoHundredDevicesAtOnce)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    Bench state;
    state.rounds = takeOption(argc, argv, "rounds").value_or(300);
    const std::vector<int> cpus = allowedProcessors();
    state.processors = std::max<int>(1, static_cast<int>(cpus.size()));
    state.clientCpu = cpus.empty() ? 0 : cpus.front();
    state.serverCpus = {state.clientCpu, cpus.size() > 1 ? cpus[1] : state.clientCpu};
    // The clients' thread on its processor before Qt starts any thread.
    pinTo(state.clientCpu);

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!state.setUp()) {
        return 1;
    }
    bench = &state;
    std::printf("clients on processor %d; servers on %d (same core) and %d (separate core)\n",
                state.clientCpu, state.serverCpus[sameCore], state.serverCpus[separateCore]);
    benchmark::RunSpecifiedBenchmarks();
    printSummary(state);
    printAllocations(state);
    bench = nullptr;
    state.manager.reset();
    benchmark::Shutdown();
    return 0;
}

// One results window's refresh, from the execution's events to the values
// painted: the window follows a scripted event stream (started, the Request's
// start, its result of ten register values that differ from the last, the
// end), as a refresh tick's run would deliver it, and the event loop turns
// until the stream has ended and the register matrix has painted the new
// values. The engine and the network are left out: their cost is measured by
// ExecutionEngineBench. Reports this thread's processor time and the heap
// allocations per refresh, on the offscreen platform unless another is set.
//
// Processor time on a shared machine varies by a tenth from run to run; the
// instructions of a refresh do not. To count them, run it under callgrind
// twice, with --toggle-collect='*ShownWindow::refresh*' and two values of
// --benchmark_min_time, and divide the difference of the totals by the
// difference of the refreshes: about 2.0 million on the offscreen platform.
#include "AllocationCounter.h"
#include "BenchStore.h"
#include "BenchSupport.h"
#include "engine/ExecutionEventStream.h"
#include "engine/ExecutionManager.h"
#include "model/DBSchemaV1.h"
#include "windows/ReadRequestResultsWindow.h"

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using BenchSupport::threadCpuMicroseconds;

constexpr int registerCount = 10;

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++m_count;
        }
        return false;
    }

private:
    int m_count = 0;
};

// A store with one Read Holding Registers Request, and its results window,
// shown, its first run over.
struct ShownWindow {
    BenchStore store;
    std::unique_ptr<ExecutionManager> engine;
    DBSchemaV1::DBModelRequest* request = nullptr;
    std::unique_ptr<ReadRequestResultsWindow> window;
    std::unique_ptr<PaintCounter> matrixPaints;

    bool setUp() {
        if (!store.open()) {
            return false;
        }
        DBModelContext& context = store.context();
        // A port nothing listens on: the first run, at the window's showing,
        // fails at once.
        auto* device = context.create<DBSchemaV1::DBModelDevice>(QStringLiteral("Boiler house PLC"),
                                                                 QStringLiteral("127.0.0.1"), 1, 1);
        request = context.create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("T"),
                                                             QStringLiteral("Tank levels"));
        request->setDevice(device);
        request->setFunction(store.readHoldingRegisters);
        request->setModBusRegisterQuantity(registerCount);
        engine = ExecutionManager::create(store.app);
        window = std::make_unique<ReadRequestResultsWindow>(context, *engine, request->requestID());
        window->show();
        if (!turnUntil([this] { return !window->isExecuting(); })) {
            return false;
        }
        auto* matrix = window->findChild<QAbstractScrollArea*>(QStringLiteral("registerMatrix"));
        if (matrix == nullptr) {
            return false;
        }
        matrixPaints = std::make_unique<PaintCounter>(matrix->viewport());
        return true;
    }

    // Turns the event loop until `done` holds; false after 10 s.
    template <class Done> static bool turnUntil(Done done) {
        const QDeadlineTimer deadline(10'000);
        while (!done()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return true;
    }

    // One refresh whose values start at `first`; false when it never ends.
    bool refresh(std::uint16_t first) {
        auto channel = std::make_shared<ExecutionEventChannel>();
        const int paintsBefore = matrixPaints->count();
        window->follow(QUuid::createUuid(), ExecutionEventStream(channel));
        ParsedModbusResponse response;
        ModbusResponseData::ReadRegisters registers;
        for (int i = 0; i < registerCount; ++i) {
            registers.values.push_back(static_cast<std::uint16_t>(first + i));
        }
        response.data.value = std::move(registers);
        channel->send(ExecutionEvent::started());
        channel->send(ExecutionEvent::requestStarted(request->requestID()));
        channel->send(ExecutionEvent::requestCompleted(
            request->requestID(), RequestExecutionResult::success(std::move(response))));
        channel->send(ExecutionEvent::completed(ExecutionResult::success()));
        channel->finish();
        return turnUntil(
            [&] { return !window->isExecuting() && matrixPaints->count() > paintsBefore; });
    }
};

void BM_ResultsWindowRefresh(benchmark::State& state) {
    ShownWindow shown;
    if (!shown.setUp()) {
        state.SkipWithError("the window did not open");
        return;
    }
    std::uint16_t first = 0;
    // Warm: the matrix's cells and the window's layouts exist.
    if (!shown.refresh(first++)) {
        state.SkipWithError("the first refresh never ended");
        return;
    }
    std::vector<double> cpuUs;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const AllocationCounter::Scope counting;
        const double cpuBefore = threadCpuMicroseconds();
        if (!shown.refresh(first++)) {
            state.SkipWithError("a refresh never ended");
            return;
        }
        cpuUs.push_back(threadCpuMicroseconds() - cpuBefore);
        allocations += counting.tally().count;
    }
    state.counters["cpu_us"] = BenchSupport::median(cpuUs);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResultsWindowRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return BenchSupport::runSpecifiedBenchmarks(argc, argv);
}

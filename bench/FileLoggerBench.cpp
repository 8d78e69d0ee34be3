// Cost of FileLogger::log for the caller (a written and a filtered line) and
// how many lines per second the worker gets onto the disk.
#include "logging/FileLogger.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QString component = QStringLiteral("ModbusQuillonApp");
const QString function = QStringLiteral("init()");
const QString message =
    QStringLiteral("Database access command: sqlite3 \"/home/user/.local/share/ModbusQuillon/"
                   "ModbusQuillon.store\"");

// Rotation keeps the disk use of a long run bounded (two files of 16 MB).
void configure(FileLogger& logger, enumLogLevel level) {
    if (!logger.configure(QStringLiteral("bench.log"), true, level, 16, 2))
        std::abort();
}

void BM_LogWrittenLine(benchmark::State& state) {
    FileLogger logger;
    configure(logger, enumLogLevel::debug);
    for (auto _ : state)
        logger.log(enumLogLevel::info, component, function, message);
    logger.flush(); // after the timed loop: the timing ends with it
}
BENCHMARK(BM_LogWrittenLine);

void BM_LogFilteredLine(benchmark::State& state) {
    FileLogger logger;
    configure(logger, enumLogLevel::error);
    for (auto _ : state)
        logger.log(enumLogLevel::debug, component, function, message);
}
BENCHMARK(BM_LogFilteredLine);

// Wall time from the first call until the last of `lines` lines is in the file.
void BM_WorkerLinesPerSecond(benchmark::State& state) {
    const auto lines = state.range(0);
    FileLogger logger;
    configure(logger, enumLogLevel::debug);
    for (auto _ : state) {
        for (int64_t i = 0; i < lines; ++i)
            logger.log(enumLogLevel::info, component, function, message);
        logger.flush();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines * state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkerLinesPerSecond)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir state;
    if (!state.isValid())
        return 2;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    return BenchSupport::runSpecifiedBenchmarks(argc, argv);
}

/*
 * Checks cancellableSleep, a coroutine that waits a duration in timer slices and ends either as
 * elapsed or as stopped once its stop_token fires. measure() and sleepAndMeasure() run a sleep to
 * completion with QCoro::waitFor and time it on the suspend-aware clock, with the start taken
 * before the coroutine is created. The cases cover zero and negative durations, the exact total
 * over many slices, durations past the 32-bit timer range, stops from a timer or from another
 * thread, and a stop after the end.
 */
#include "engine/CancellableSleep.h"
#include "EngineTestSupport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Measured {
    SleepOutcome outcome;
    std::int64_t elapsedMilliseconds;
};

// The caller takes start before creating the task, so anything the task does on creation is
// counted too.
Measured measure(QCoro::Task<SleepOutcome> task, std::int64_t start) {
    const SleepOutcome outcome = QCoro::waitFor(std::move(task));
    return {outcome, suspendAwareMilliseconds() - start};
}

// A default stop_token has no stop state, so such a sleep can only end by elapsing.
Measured sleepAndMeasure(std::chrono::milliseconds duration, std::stop_token stop = {},
                         std::chrono::milliseconds slice = defaultSleepSlice) {
    const std::int64_t start = suspendAwareMilliseconds();
    return measure(cancellableSleep(duration, stop, slice), start);
}

} // namespace

TEST(CancellableSleepTest, ZeroAndNegativeDurationsEndAtOnceButStillSeeAStop) {
    for (const auto duration : {0ms, -5ms}) {
        EXPECT_EQ(sleepAndMeasure(duration).outcome, SleepOutcome::elapsed);
        std::stop_source source;
        source.request_stop();
        // A stop already requested wins even over a zero or negative duration.
        EXPECT_EQ(sleepAndMeasure(duration, source.get_token()).outcome, SleepOutcome::stopped);
    }
}

TEST(CancellableSleepTest, SleepsTheWholeDurationAndNotMuchMore) {
    // A short slice forces the sleep through several timers; the total stays
    // exact. Long enough that a timer late by a second on a loaded machine
    // still tells "the duration" from "the duration twice over".
    for (const auto slice : {defaultSleepSlice, 70ms}) {
        // With a 70 ms slice, the 1500 ms wait needs more than 21 slices, and the total must still
        // land between 1500 and 3000.
        const Measured measured = sleepAndMeasure(1500ms, {}, slice);
        EXPECT_EQ(measured.outcome, SleepOutcome::elapsed);
        EXPECT_GE(measured.elapsedMilliseconds, 1500);
        EXPECT_LT(measured.elapsedMilliseconds, 2 * 1500);
    }
}

TEST(CancellableSleepTest, DurationBeyondTheTimerRangeDoesNotWrapToAShortWait) {
    // 2^32 + 500 ms would become a 500 ms timer if it were cut to 32 bits.
    // The three slices run side by side so the test waits 1.5 s only once.
    const auto huge = std::chrono::milliseconds((std::int64_t{1} << 32) + 500);
    // INT_MAX is the largest slice an int timer could hold; huge as a slice is itself past the
    // 32-bit range.
    const std::vector<std::chrono::milliseconds> slices{defaultSleepSlice,
                                                        std::chrono::milliseconds(INT_MAX), huge};
    std::stop_source source;
    std::vector<int> finished(slices.size(), 0);
    std::vector<std::optional<SleepOutcome>> outcomes(slices.size());
    // The lambda captures nothing and reports through the pointers it is given, so the coroutine
    // frame holds everything it uses.
    auto sleeper = [](std::chrono::milliseconds duration, std::stop_token stop,
                      std::chrono::milliseconds slice, int* done,
                      std::optional<SleepOutcome>* outcome) -> QCoro::Task<> {
        *outcome = co_await cancellableSleep(duration, stop, slice);
        *done = 1;
    };
    const std::int64_t start = suspendAwareMilliseconds();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        sleeper(huge, source.get_token(), slices[i], &finished[i], &outcomes[i]);
    }
    // At 1500 ms no sleep may have ended; a duration cut to 500 ms would already have ended.
    QTimer::singleShot(1500, [&] {
        EXPECT_EQ(finished, std::vector<int>(slices.size(), 0)) << "a sleep ended early";
        source.request_stop();
    });
    // spinUntil drives the event loop for at most 30 s until all three coroutines have written
    // their outcomes.
    ASSERT_TRUE(spinUntil([&] { return finished == std::vector<int>(slices.size(), 1); }, 30s));
    const std::int64_t elapsed = suspendAwareMilliseconds() - start;
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 1500 + 20'000) << "the stop, not a wrapped timer, ended them";
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_EQ(outcomes[i], SleepOutcome::stopped) << "slice " << slices[i].count();
    }
}

TEST(CancellableSleepTest, StopEndsTheSleepAtOnceAndResumesFromTheEventLoop) {
    std::stop_source source;
    bool resumed = false;
    auto sleeper = [&]() -> QCoro::Task<SleepOutcome> {
        const SleepOutcome outcome = co_await cancellableSleep(30s, source.get_token());
        resumed = true;
        co_return outcome;
    };
    const std::int64_t start = suspendAwareMilliseconds();
    auto task = sleeper();
    // The timer fires inside measure's waitFor, while the sleeper is suspended.
    QTimer::singleShot(100, [&] {
        source.request_stop();
        // The sleeper must not have run inside request_stop.
        EXPECT_FALSE(resumed);
    });
    const Measured measured = measure(std::move(task), start);
    // The sleeper ran after request_stop returned, resumed by the event loop.
    EXPECT_TRUE(resumed);
    EXPECT_EQ(measured.outcome, SleepOutcome::stopped);
    EXPECT_LT(measured.elapsedMilliseconds, 30'000) << "the stop ended it, not the sleep's end";
}

TEST(CancellableSleepTest, StopFromAnotherThreadEndsTheSleep) {
    std::stop_source source;
    const std::int64_t start = suspendAwareMilliseconds();
    auto task = cancellableSleep(30s, source.get_token());
    // request_stop runs on another thread while the main thread sits in waitFor.
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        source.request_stop();
    });
    const Measured measured = measure(std::move(task), start);
    stopper.join();
    EXPECT_EQ(measured.outcome, SleepOutcome::stopped);
    EXPECT_LT(measured.elapsedMilliseconds, 30'000) << "the stop ended it, not the sleep's end";
}

TEST(CancellableSleepTest, StopAfterTheSleepEndedChangesNothing) {
    std::stop_source source;
    EXPECT_EQ(sleepAndMeasure(20ms, source.get_token()).outcome, SleepOutcome::elapsed);
    source.request_stop(); // must not touch the finished sleep's timer
    // Runs any event the late stop may have posted while the test is still alive.
    QCoreApplication::processEvents();
}

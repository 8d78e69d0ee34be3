// The system clock of the engine's waits: deadlines in order, never early,
// cancelled by dropping the handle, callbacks free to drop their own handle.
#include "engine/ExecutionClock.h"
#include "EngineTestSupport.h"
#include "engine/DeviceReservationManager.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Four timers start out of deadline order (60, 20, 40 and 0 ms), and all four handles are kept in
// `timers`; a dropped handle would cancel its timer. The loop below checks that they fire sorted
// by delay, each one no earlier than its own delay after the start.
TEST(ExecutionClockTest, TimersFireInDeadlineOrderAndNeverEarly) {
    const auto clock = ExecutionClock::system();
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::pair<int, qint64>> fired; // delay, elapsed ms when fired
    std::vector<std::unique_ptr<ExecutionTimer>> timers;
    for (const int delay : {60, 20, 40, 0}) {
        // `delay` is captured by value because the callback runs long after this loop iteration
        // has ended.
        timers.push_back(clock->startTimer(std::chrono::milliseconds(delay), [&, delay] {
            fired.emplace_back(delay, elapsed.elapsed());
        }));
    }
    // Even the 0 ms timer has not fired when startTimer returns, so callbacks never run inside the
    // start call.
    EXPECT_TRUE(fired.empty()) << "a zero delay still fires from the event loop";
    ASSERT_TRUE(spinUntil([&] { return fired.size() == 4; }, 10s));
    for (std::size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].first, std::vector<int>({0, 20, 40, 60})[i]);
        // Never early: the elapsed time recorded when a timer fired is at least its delay, for
        // example 40 or more for the 40 ms timer.
        EXPECT_GE(fired[i].second, fired[i].first);
    }
}

TEST(ExecutionClockTest, DroppedTimerNeverFiresAndACallbackMayDropItsOwnTimer) {
    const auto clock = ExecutionClock::system();
    bool cancelledFired = false;
    // The 10 ms timer's handle is reset below, before the event loop ever runs.
    auto cancelled = clock->startTimer(10ms, [&] { cancelledFired = true; });
    std::unique_ptr<ExecutionTimer> self;
    bool selfFired = false;
    // The callback destroys its own handle while it runs; the test only passes if the clock copes
    // with that.
    self = clock->startTimer(20ms, [&] {
        self.reset();
        selfFired = true;
    });
    cancelled.reset();
    ASSERT_TRUE(spinUntil([&] { return selfFired; }, 10s));
    // The 10 ms deadline lay before the 20 ms one, so a cancelled timer that still fired would
    // already have done so; draining rules out a late delivery.
    drainEvents();
    EXPECT_FALSE(cancelledFired);
}

// The reservation line on the system clock, with a short waiting time.
TEST(ExecutionClockTest, WaitInLineTimesOutOnTheSystemClock) {
    // A 50 ms waiting time on the real clock, so the line's time-out comes from real elapsed time.
    DeviceReservationManager manager(ExecutionClock::system(), 50ms);
    const QUuid device = QUuid::createUuid();
    std::optional<DeviceReservationAttempt> holder;
    std::optional<DeviceReservationResult> waiter;
    [](DeviceReservationManager& m, QUuid id,
       std::optional<DeviceReservationAttempt>& out) -> QCoro::Task<> {
        // The device is free, so the reserve completes inside this call and `holder` is set before
        // the next line, as the assertion requires.
        out = co_await m.reserve(id, false);
    }(manager, device, holder);
    ASSERT_TRUE(holder && holder->result == DeviceReservationResult::reserved);
    QElapsedTimer elapsed;
    elapsed.start();
    [](DeviceReservationManager& m, QUuid id,
       std::optional<DeviceReservationResult>& out) -> QCoro::Task<> {
        // With waiting on and the device held by `holder`, this reserve suspends until the line's
        // time-out ends it.
        out = (co_await m.reserve(id, true)).result;
    }(manager, device, waiter);
    ASSERT_TRUE(spinUntil([&] { return waiter.has_value(); }, 10s));
    EXPECT_EQ(waiter, DeviceReservationResult::timedOut);
    EXPECT_GE(elapsed.elapsed(), 50);
    // The timed-out waiter has left the line.
    EXPECT_EQ(manager.waitingCount(device), 0U);
}

} // namespace

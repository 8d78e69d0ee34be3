// A sleep for coroutines on the main thread's event loop that a stop request
// ends at once. Used for the delays between Macro steps.
#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <stop_token>

enum class SleepOutcome {
    elapsed, // the whole duration has passed and no stop was requested
    stopped, // a stop was requested before or during the sleep
};

// Milliseconds on a clock that keeps counting while the computer is suspended
// (CLOCK_BOOTTIME), so a delay means wall time, not awake time.
std::int64_t suspendAwareMilliseconds();

// The longest single timer the sleep arms. Qt timers take an int of
// milliseconds, so longer sleeps are split; a bound well below that also
// limits how late a sleep ends after the computer wakes up, because Qt's
// timers stop counting during a suspend while the deadline above does not.
inline constexpr std::chrono::milliseconds defaultSleepSlice{60'000};

// Sleeps `duration` (a negative duration counts as 0), then checks the stop
// token once more, so even a zero sleep reports a stop that was requested.
// A stop request ends the sleep at once; the coroutine always resumes from the
// event loop, never inside the code that requested the stop. `slice` (at least
// 1 ms, at most INT_MAX ms) bounds each timer; tests shorten it.
QCoro::Task<SleepOutcome> cancellableSleep(std::chrono::milliseconds duration, std::stop_token stop,
                                           std::chrono::milliseconds slice = defaultSleepSlice);

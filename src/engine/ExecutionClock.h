// Where the device reservation's waiting time is counted. The product uses the
// system clock; tests drive a clock of their own so that a ten-second wait in
// line takes no real time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A running one-shot timer; destroying it before it fires cancels it.
class ExecutionTimer {
public:
    virtual ~ExecutionTimer() = default;
};

class ExecutionClock {
public:
    virtual ~ExecutionClock() = default;

    // Calls `callback` once, from the main thread's event loop, when `delay`
    // has passed, unless the returned timer has been destroyed by then.
    virtual std::unique_ptr<ExecutionTimer> startTimer(std::chrono::milliseconds delay,
                                                       std::function<void()> callback) = 0;

    // The system clock: deadlines on a clock that keeps counting while the
    // computer is suspended, woken by a precise Qt timer on the main thread.
    static std::shared_ptr<ExecutionClock> system();
};

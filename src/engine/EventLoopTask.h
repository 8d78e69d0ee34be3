// The return type of a coroutine that nobody awaits: an execution's task, a
// results window's refresh loop and event task, a panel window's monitors.
// It starts at once and its frame is its own: it goes when the coroutine
// returns, and only then.
//
// So such a coroutine must return. Its owner never destroys it; letting go
// of it means asking it to stop (its std::stop_token), and the stop resumes
// it from the event loop (EventLoopResumer), where it returns. A loop that
// stops before those turns leaves it suspended for good. The thread counts
// its tasks for that reason: the application keeps its loop turning at quit
// until the count is back to 0 (QuitAfterTasks).
//
//     EventLoopTask refreshLoop(..., std::stop_token stop) {
//         while (co_await cancellableSleep(period, stop) == SleepOutcome::elapsed) { ... }
//     }
#pragma once

#include <QObject>

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>

class EventLoopTask {
public:
    struct promise_type {
        promise_type() noexcept;
        ~promise_type();
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;

        EventLoopTask get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        // Flows off the end: the frame is destroyed right after the return.
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        // Nothing here throws; an exception that left a task nobody awaits
        // would go unseen, so it ends the program instead.
        void unhandled_exception() const noexcept { std::terminate(); }
    };

    // Tasks of the calling thread that have started and not yet returned.
    static std::size_t running();
    // Runs `done` on the calling thread's event loop once no task of the
    // thread runs: in a later turn, also when none runs now. Dropped when
    // `context` goes first.
    static void whenNoneRunning(QObject* context, std::function<void()> done);
};

#include "engine/CancellableSleep.h"

#include "modbus/EventLoopResumer.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <coroutine>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

std::int64_t suspendAwareNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The part of a wait that the timer, the stop callback and the queued resume
// point at; it stays in place while the awaiter that owns it may be moved.
class TimerOrStopState {
public:
    TimerOrStopState(int milliseconds, std::stop_token stop)
        : m_milliseconds(milliseconds)
        , m_stop(std::move(stop)) {}

    void start(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { wake(false); });
        m_timer.start(m_milliseconds);
        // Runs wake at once when the stop was already requested.
        m_stopCallback.emplace(m_stop, StopWaker{this});
    }

    bool finish() noexcept {
        // Destroying the callback waits for one that runs on another thread
        // right now; after that no wake can reach the timer any more.
        m_stopCallback.reset();
        m_timer.stop();
        return m_stopped;
    }

private:
    struct StopWaker {
        TimerOrStopState* self;
        void operator()() const noexcept { self->wake(true); }
    };

    void wake(bool stopped) noexcept {
        if (m_woken.exchange(true, std::memory_order_acq_rel)) {
            return;
        }
        m_stopped = stopped; // published to the main thread by the queued resume
        EventLoopResumer::runSoon(&m_timer, [handle = m_handle] { handle.resume(); });
    }

    int m_milliseconds;
    std::stop_token m_stop;
    std::coroutine_handle<> m_handle;
    std::atomic<bool> m_woken{false};
    bool m_stopped = false;
    // The timer is also the context of the queued resume: destroying it drops
    // a resume that was never delivered. Declared before the callback so that
    // the callback goes first.
    QTimer m_timer;
    std::optional<std::stop_callback<StopWaker>> m_stopCallback;
};

// Suspends until a single-shot timer fires or the stop token is triggered,
// whichever comes first; co_await yields true when stopped. Both ways resume
// through a queued call on the timer object, so the coroutine never runs
// inside a stop request (which may even come from another thread).
class TimerOrStop {
public:
    TimerOrStop(int milliseconds, std::stop_token stop)
        : m_state(std::make_unique<TimerOrStopState>(milliseconds, std::move(stop))) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->start(handle); }
    bool await_resume() noexcept { return m_state->finish(); }

private:
    std::unique_ptr<TimerOrStopState> m_state;
};

} // namespace

std::int64_t suspendAwareMilliseconds() {
    return suspendAwareNanoseconds() / nanosecondsPerMillisecond;
}

QCoro::Task<SleepOutcome> cancellableSleep(std::chrono::milliseconds duration, std::stop_token stop,
                                           std::chrono::milliseconds slice) {
    if (stop.stop_requested()) {
        co_return SleepOutcome::stopped;
    }
    const std::int64_t sliceMilliseconds = std::clamp<std::int64_t>(slice.count(), 1, INT_MAX);
    const std::int64_t durationMilliseconds = std::max<std::int64_t>(duration.count(), 0);
    // Saturating arithmetic: a duration of centuries must not wrap to the past.
    const std::int64_t durationNanoseconds =
        durationMilliseconds > int64Max / nanosecondsPerMillisecond
            ? int64Max
            : durationMilliseconds * nanosecondsPerMillisecond;
    const std::int64_t start = suspendAwareNanoseconds();
    const std::int64_t deadline =
        start > int64Max - durationNanoseconds ? int64Max : start + durationNanoseconds;

    for (;;) {
        const std::int64_t remaining = deadline - suspendAwareNanoseconds();
        if (remaining <= 0) {
            break;
        }
        // Round up so that the sleep never ends early, then cut to one slice.
        const std::int64_t remainingMilliseconds =
            remaining / nanosecondsPerMillisecond +
            (remaining % nanosecondsPerMillisecond != 0 ? 1 : 0);
        const int timerMilliseconds =
            static_cast<int>(std::min(remainingMilliseconds, sliceMilliseconds));
        if (co_await TimerOrStop(timerMilliseconds, stop)) {
            co_return SleepOutcome::stopped;
        }
    }
    co_return stop.stop_requested() ? SleepOutcome::stopped : SleepOutcome::elapsed;
}

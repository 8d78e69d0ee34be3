#include "engine/ExecutionClock.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <utility>

namespace {

// Nanoseconds on a clock that keeps counting while the computer is suspended,
// so that a wait in line means wall time, not awake time.
std::int64_t suspendAwareNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// All timers of the engine on one precise Qt timer, armed for the earliest
// deadline. Qt's timers stop counting while the computer is suspended, so the
// Qt timer is armed for at most one second at a time and the deadlines are
// judged on the suspend-aware clock: a wait ends at most a second late after
// a suspend. A due timer is forgotten before its callback runs, so a callback
// may freely destroy its own timer handle.
class SystemExecutionClock final : public ExecutionClock,
                                   public std::enable_shared_from_this<SystemExecutionClock> {
public:
    using Key = std::pair<std::int64_t, std::uint64_t>; // deadline, start order

    SystemExecutionClock() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { fireDue(); });
    }

    class Timer final : public ExecutionTimer {
    public:
        Timer(std::weak_ptr<SystemExecutionClock> clock, Key key)
            : m_clock(std::move(clock))
            , m_key(key) {}
        ~Timer() override {
            if (const auto clock = m_clock.lock()) {
                clock->m_callbacks.erase(m_key); // a needless wake-up later is harmless
            }
        }

    private:
        std::weak_ptr<SystemExecutionClock> m_clock;
        Key m_key;
    };

    std::unique_ptr<ExecutionTimer> startTimer(std::chrono::milliseconds delay,
                                               std::function<void()> callback) override {
        const std::int64_t delayNanoseconds = std::max<std::int64_t>(delay.count(), 0) * 1'000'000;
        const Key key{suspendAwareNanoseconds() + delayNanoseconds, m_nextSequence++};
        m_callbacks.emplace(key, std::move(callback));
        arm();
        return std::make_unique<Timer>(weak_from_this(), key);
    }

private:
    static constexpr std::int64_t slice = 1'000'000'000;

    void fireDue() {
        const auto now = suspendAwareNanoseconds();
        while (!m_callbacks.empty() && m_callbacks.begin()->first.first <= now) {
            auto callback = std::move(m_callbacks.begin()->second);
            m_callbacks.erase(m_callbacks.begin());
            callback();
        }
        arm();
    }

    // Arms the Qt timer for the earliest deadline (at most one slice away).
    void arm() {
        if (m_callbacks.empty()) {
            m_timer.stop();
            return;
        }
        const auto remaining = m_callbacks.begin()->first.first - suspendAwareNanoseconds();
        const auto wait = std::clamp<std::int64_t>(remaining, 0, slice);
        // Round up: waking a little early would only arm the timer once more.
        const int milliseconds = static_cast<int>((wait + 999'999) / 1'000'000);
        if (m_timer.isActive() && m_timer.remainingTime() <= milliseconds) {
            return;
        }
        m_timer.start(milliseconds);
    }

    QTimer m_timer;
    std::map<Key, std::function<void()>> m_callbacks;
    std::uint64_t m_nextSequence = 0;
};

} // namespace

std::shared_ptr<ExecutionClock> ExecutionClock::system() {
    return std::make_shared<SystemExecutionClock>();
}

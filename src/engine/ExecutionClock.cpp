#include "engine/ExecutionClock.h"

#include "engine/ResumeSlot.h"

#include <QObject>
#include <QTimerEvent>

#include <unordered_map>

namespace {

// Precise Qt timers multiplexed on one main-thread object. A fired or
// cancelled timer is killed and forgotten before its callback runs, so a
// callback may freely destroy its own timer handle.
class SystemExecutionClock final : public QObject,
                                   public ExecutionClock,
                                   public std::enable_shared_from_this<SystemExecutionClock> {
public:
    class Timer final : public ExecutionTimer {
    public:
        Timer(std::weak_ptr<SystemExecutionClock> clock, int id)
            : m_clock(std::move(clock))
            , m_id(id) {}
        ~Timer() override {
            if (auto clock = m_clock.lock()) {
                clock->cancel(m_id);
            }
        }

    private:
        std::weak_ptr<SystemExecutionClock> m_clock;
        int m_id;
    };

    std::unique_ptr<ExecutionTimer> startTimer(std::chrono::milliseconds delay,
                                               std::function<void()> callback) override {
        const int id = QObject::startTimer(delay, Qt::PreciseTimer);
        if (id == 0) {
            // No timer available: fire from the event loop rather than never.
            postToMainThread(std::move(callback));
            return std::make_unique<ExecutionTimer>();
        }
        m_callbacks.emplace(id, std::move(callback));
        return std::make_unique<Timer>(weak_from_this(), id);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        const auto found = m_callbacks.find(event->timerId());
        killTimer(event->timerId());
        if (found == m_callbacks.end()) {
            return;
        }
        auto callback = std::move(found->second);
        m_callbacks.erase(found);
        callback();
    }

private:
    void cancel(int id) {
        if (m_callbacks.erase(id) > 0) {
            killTimer(id);
        }
    }

    std::unordered_map<int, std::function<void()>> m_callbacks;
};

} // namespace

std::shared_ptr<ExecutionClock> ExecutionClock::system() {
    return std::make_shared<SystemExecutionClock>();
}

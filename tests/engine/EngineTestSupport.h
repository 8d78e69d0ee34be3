// Helpers for the engine's tests: a clock that moves only when the test says
// so, and bounded ways to let the event loop run.
#pragma once

#include "engine/ExecutionClock.h"
#include "engine/ExecutionEventStream.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Timers fire, in deadline order, only inside advance().
class ManualExecutionClock final : public ExecutionClock {
public:
    using Key = std::pair<std::chrono::milliseconds, std::uint64_t>; // deadline, start order
    using Timers = std::map<Key, std::function<void()>>;

    std::unique_ptr<ExecutionTimer> startTimer(std::chrono::milliseconds delay,
                                               std::function<void()> callback) override {
        const Key key{m_now + delay, m_nextSequence++};
        m_timers->emplace(key, std::move(callback));
        return std::make_unique<Timer>(m_timers, key);
    }

    void advance(std::chrono::milliseconds step) {
        const auto target = m_now + step;
        while (!m_timers->empty() && m_timers->begin()->first.first <= target) {
            const auto first = m_timers->begin();
            m_now = first->first.first;
            auto callback = std::move(first->second);
            m_timers->erase(first);
            callback();
        }
        m_now = target;
    }

    std::chrono::milliseconds now() const { return m_now; }
    std::size_t pendingTimers() const { return m_timers->size(); }

private:
    class Timer final : public ExecutionTimer {
    public:
        Timer(std::weak_ptr<Timers> timers, Key key)
            : m_timers(std::move(timers))
            , m_key(key) {}
        ~Timer() override {
            if (const auto timers = m_timers.lock()) {
                timers->erase(m_key);
            }
        }

    private:
        std::weak_ptr<Timers> m_timers;
        Key m_key;
    };

    std::shared_ptr<Timers> m_timers = std::make_shared<Timers>();
    std::chrono::milliseconds m_now{0};
    std::uint64_t m_nextSequence = 0;
};

// Runs the event loop until `done` holds or `limit` has passed; the final value of `done`.
// A whole event sequence, one event a line, for failure messages.
inline std::string describeAll(const std::vector<ExecutionEvent>& events) {
    std::string text;
    for (const auto& event : events) {
        text += "\n  " + describe(event);
    }
    return text;
}

inline bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Lets every event that is already queued (and those they queue) run.
inline void drainEvents() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Reads a stream from a coroutine of its own, collecting every event until the end.
struct StreamReader {
    std::vector<ExecutionEvent> events;
    bool ended = false;
};

inline std::shared_ptr<StreamReader> startReading(ExecutionEventStream stream) {
    auto reader = std::make_shared<StreamReader>();
    [](ExecutionEventStream stream, std::shared_ptr<StreamReader> reader) -> QCoro::Task<> {
        while (auto event = co_await stream.next()) {
            reader->events.push_back(std::move(*event));
        }
        reader->ended = true;
    }(std::move(stream), reader);
    return reader;
}

// A one-shot value that one suspended coroutine waits for. The first set()
// wins and later ones are ignored, so whoever races to deliver a value (a
// hand-over, a time-out, a stop) resumes the waiter exactly once. The waiter
// is always resumed from the event loop, never inline from inside set(): the
// caller of set() may be in the middle of a release, a stop request or a
// signal and must not find a coroutine running under its feet.
#pragma once

#include "modbus/EventLoopResumer.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

template <class T> class ResumeSlot : public std::enable_shared_from_this<ResumeSlot<T>> {
public:
    static std::shared_ptr<ResumeSlot> create() {
        return std::shared_ptr<ResumeSlot>(new ResumeSlot());
    }

    // Main thread only. False when a value was set before.
    bool set(T value) {
        if (m_value) {
            return false;
        }
        m_value = std::move(value);
        if (m_waiting) {
            // The waiter's awaiter holds this slot until it has resumed.
            EventLoopResumer::resumeSoon(std::exchange(m_waiting, nullptr));
        }
        return true;
    }

    bool isSet() const { return m_value.has_value(); }

    // co_await slot->wait(): the value, at once when it is already there.
    auto wait() {
        struct Awaiter {
            std::shared_ptr<ResumeSlot> slot;
            bool await_ready() const noexcept { return slot->m_value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept {
                slot->m_waiting = handle;
            }
            T await_resume() { return std::move(*slot->m_value); }
        };
        return Awaiter{this->shared_from_this()};
    }

private:
    ResumeSlot() = default;

    std::optional<T> m_value;
    std::coroutine_handle<> m_waiting;
};

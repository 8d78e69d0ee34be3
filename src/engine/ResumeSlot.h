// A one-shot value that one suspended coroutine waits for. The first set()
// wins and later ones are ignored, so whoever races to deliver a value (a
// hand-over, a time-out, a stop) resumes the waiter exactly once. The waiter
// is always resumed from the event loop, never inline from inside set(): the
// caller of set() may be in the middle of a release, a stop request or a
// signal and must not find a coroutine running under its feet.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// Runs `function` from the main thread's event loop; callable from any thread.
template <class Function> void postToMainThread(Function&& function) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Function>(function),
                              Qt::QueuedConnection);
}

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
            auto handle = std::exchange(m_waiting, nullptr);
            postToMainThread([self = this->shared_from_this(), handle] { handle.resume(); });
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

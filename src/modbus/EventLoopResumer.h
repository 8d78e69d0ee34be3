// Runs suspended coroutines and small functions as a later step of an event
// loop, never inline from the caller: whoever decides that a wait is over may
// be inside a signal emitted by abort(), a stop callback or a release, and
// must not find a coroutine running under its feet.
//
// Work for the calling thread goes into one FIFO queue per thread, served by
// a single zero-interval timer per event-loop turn, kept running while work
// remains. That costs a fraction of a posted event, which writes to the
// loop's wake-up descriptor every time. A turn serves the queue until it is
// empty, work queued meanwhile included, for a millisecond at most; what is
// left waits for the next turn. A callback of the event loop that resumes
// coroutines itself serves the queue right after (ServingScope), so what it
// made due takes no turn of its own. Work that must wait for a turn of the
// loop (resumeAfterTurn) has a queue of its own, served first by the next
// turn.
#pragma once

#include "modbus/PerThreadInstance.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class EventLoopResumer final : public QObject {
public:
    // Resumes `handle` from the calling thread's event loop, after everything
    // queued there before. The coroutine must still be suspended then.
    static void resumeSoon(std::coroutine_handle<> handle);
    // The same, but only once the event loop has taken a turn of its own
    // (posted events, socket notices and due timers dispatched first).
    static void resumeAfterTurn(std::coroutine_handle<> handle);

    // Runs `function` on the thread of `context`, from its event loop; callable
    // from any thread. Dropped when `context` is destroyed first. From the
    // context's own thread it keeps its place among the resumptions queued
    // there; from another thread it travels as a posted call.
    template <class Function> static void runSoon(QObject* context, Function&& function) {
        post(context,
             std::function<void()>([guard = QPointer<QObject>(context),
                                    function = std::forward<Function>(function)]() mutable {
                 if (guard != nullptr) {
                     function();
                 }
             }));
    }

    // For a callback that the event loop itself has called (a socket notice,
    // a timer, a posted event) and that resumes coroutines: what they queue
    // while the scope lives arms no timer and is served when it ends, right
    // there, so the resumptions it made due take no turn of their own. What
    // waits for a turn still waits; a nested event loop inside the scope
    // still gets its timer.
    class ServingScope {
    public:
        ServingScope();
        ~ServingScope();
        ServingScope(const ServingScope&) = delete;
        ServingScope& operator=(const ServingScope&) = delete;

    private:
        EventLoopResumer& m_resumer;
        int m_outerLoopLevel;
    };

    // How long one turn (or the end of a serving scope) may serve before it
    // leaves the rest for the next turn; the calling thread's own setting.
    static std::chrono::microseconds turnBudget();
    static void setTurnBudget(std::chrono::microseconds budget);

    ~EventLoopResumer() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Item {
        std::coroutine_handle<> handle; // resumed when set, else `function` runs
        std::function<void()> function;
    };
    // A FIFO whose served items are moved out first, so whatever they queue
    // while they run cannot disturb the serving.
    struct Queue {
        std::vector<Item> items; // pending: items[head..]
        std::size_t head = 0;
        bool empty() const { return head == items.size(); }
        std::size_t size() const { return items.size() - head; }
        Item take();
    };

    friend EventLoopResumer& perThreadInstance<EventLoopResumer>();
    explicit EventLoopResumer(QObject* parent);
    static EventLoopResumer& forThisThread();
    static void post(QObject* context, std::function<void()> function);
    void enqueue(Queue& queue, Item item);
    // A timer turn also serves what waits for a turn; a serving scope does not.
    void serve(bool timerTurn);
    bool servesAtThisLoopLevel() const;
    void armTimerIfPending();
    // Starts the timer unless one that this loop level can be served by runs.
    void ensureTimer();

    Queue m_soon;
    Queue m_afterTurn;
    int m_timerId = 0;
    // The event-loop level at which the timer is being delivered right now
    // (a timer turn is being served there); -1 when it is not.
    int m_timerDeliveryLoopLevel = -1;
    // The event-loop level of the serving scope open now; -1 when none is.
    int m_scopeLoopLevel = -1;
    // Long enough for a burst of resumptions, short enough that a flood of
    // them leaves room for the rest of the loop (input, painting, sockets).
    std::chrono::microseconds m_turnBudget = std::chrono::milliseconds(1);
};

// co_await: the coroutine goes back to the event loop and is resumed from it,
// after whatever was queued there before. A task that must not run inside
// the call that created it (coroutines start eagerly) begins with it.
struct ResumeFromEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        EventLoopResumer::resumeSoon(handle);
    }
    void await_resume() const noexcept {}
};

// Runs suspended coroutines and small functions as a later step of an event
// loop, never inline from the caller: whoever decides that a wait is over may
// be inside a signal emitted by abort(), a stop callback or a release, and
// must not find a coroutine running under its feet.
//
// Work for the calling thread goes into one FIFO queue per thread, served by
// a single zero-interval timer per event-loop turn. That costs a fraction of
// a posted event, which writes to the loop's wake-up descriptor every time.
// Work queued while a turn is being served runs in a later turn.
#pragma once

#include <QObject>
#include <QPointer>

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

    ~EventLoopResumer() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Item {
        std::coroutine_handle<> handle; // resumed when set, else `function` runs
        std::function<void()> function;
    };

    explicit EventLoopResumer(QObject* parent);
    static EventLoopResumer& forThisThread();
    static void post(QObject* context, std::function<void()> function);
    void enqueue(Item item);

    // Pending items are m_queue[m_head..]; served items are moved out first,
    // so whatever they queue while they run cannot disturb the turn.
    std::vector<Item> m_queue;
    std::size_t m_head = 0;
    int m_timerId = 0;
};

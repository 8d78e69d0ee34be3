// The event stream of one execution: a single consumer reads the events in
// the order they were sent, each once; every event stays buffered until it
// is read; after the explicit end the consumer reads what is buffered, then
// sees the end, and events sent after the end are dropped.
#pragma once

#include "engine/ExecutionEvent.h"

#include <coroutine>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Both sides of one stream. Main thread only.
class ExecutionEventChannel {
public:
    // Buffers the event for the consumer; dropped once the stream has ended.
    void send(ExecutionEvent&& event);
    // Ends the stream; later calls do nothing.
    void finish();

    bool isFinished() const { return m_finished; }
    std::size_t bufferedCount() const { return m_buffer.size() - m_head; }

private:
    friend class ExecutionEventStream;
    void wakeConsumer();
    std::optional<ExecutionEvent> take();
    // A reader waits, or has been woken and not yet resumed.
    bool hasReader() const { return m_consumer || m_consumerWoken; }

    // Unread events are m_buffer[m_head..]: a stream holds a handful at most,
    // so a vector that is emptied whenever it has been read through is enough.
    std::vector<ExecutionEvent> m_buffer;
    std::size_t m_head = 0;
    bool m_finished = false;
    // The consumer suspended in next(), resumed from the event loop (never
    // inside send or finish) when an event or the end arrives.
    std::coroutine_handle<> m_consumer;
    bool m_consumerWoken = false;
};

// The receiving side, handed out once per execution. Move-only.
class ExecutionEventStream {
public:
    explicit ExecutionEventStream(std::shared_ptr<ExecutionEventChannel> channel);
    ExecutionEventStream(ExecutionEventStream&&) noexcept = default;
    ExecutionEventStream& operator=(ExecutionEventStream&&) noexcept = default;
    ExecutionEventStream(const ExecutionEventStream&) = delete;
    ExecutionEventStream& operator=(const ExecutionEventStream&) = delete;

    // Awaits the next event of a stream: an awaiter of its own rather than a
    // task, so that reading an event allocates nothing. It holds the channel,
    // so it does not depend on the stream object it came from.
    class NextEvent {
    public:
        explicit NextEvent(std::shared_ptr<ExecutionEventChannel> channel)
            : m_channel(std::move(channel)) {}
        NextEvent(NextEvent&&) noexcept = default;
        NextEvent& operator=(NextEvent&&) = delete;
        ~NextEvent();

        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle) noexcept;
        std::optional<ExecutionEvent> await_resume();

    private:
        std::shared_ptr<ExecutionEventChannel> m_channel;
        std::coroutine_handle<> m_waiting; // while suspended
        bool m_refused = false;            // another reader was there first
    };

    // co_await: the next event, or none at the end of the stream. Ready at
    // once when an event is buffered or the stream has ended; otherwise waits
    // and resumes from the event loop. One reader at a time: a second next()
    // while another one waits (or has been woken) is none at once.
    NextEvent next() { return NextEvent(m_channel); }

    // The stream has ended and every buffered event has been read.
    bool atEnd() const;

private:
    std::shared_ptr<ExecutionEventChannel> m_channel;
};

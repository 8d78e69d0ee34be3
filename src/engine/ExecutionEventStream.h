// The event stream of one execution: a single consumer reads the events in
// the order they were sent, each once; every event stays buffered until it
// is read; after the explicit end the consumer reads what is buffered, then
// sees the end, and events sent after the end are dropped.
#pragma once

#include "engine/ExecutionEvent.h"

#include <QCoroTask>

#include <coroutine>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Both sides of one stream. Main thread only.
class ExecutionEventChannel {
public:
    // Buffers the event for the consumer; dropped once the stream has ended.
    void send(ExecutionEvent event);
    // Ends the stream; later calls do nothing.
    void finish();

    bool isFinished() const { return m_finished; }
    std::size_t bufferedCount() const { return m_buffer.size() - m_head; }

private:
    friend class ExecutionEventStream;
    void wakeConsumer();
    std::optional<ExecutionEvent> take();

    // Unread events are m_buffer[m_head..]: a stream holds a handful at most,
    // so a vector that is emptied whenever it has been read through is enough.
    std::vector<ExecutionEvent> m_buffer;
    std::size_t m_head = 0;
    bool m_finished = false;
    // The consumer suspended in next(), resumed from the event loop (never
    // inside send or finish) when an event or the end arrives.
    std::coroutine_handle<> m_consumer;
};

// The receiving side, handed out once per execution. Move-only.
class ExecutionEventStream {
public:
    explicit ExecutionEventStream(std::shared_ptr<ExecutionEventChannel> channel);
    ExecutionEventStream(ExecutionEventStream&&) noexcept = default;
    ExecutionEventStream& operator=(ExecutionEventStream&&) noexcept = default;
    ExecutionEventStream(const ExecutionEventStream&) = delete;
    ExecutionEventStream& operator=(const ExecutionEventStream&) = delete;

    // The next event, or none at the end of the stream. Returns at once when
    // an event is buffered or the stream has ended; otherwise waits and
    // resumes from the event loop. One reader at a time: a second next()
    // while another one waits returns none at once.
    QCoro::Task<std::optional<ExecutionEvent>> next();

    // The stream has ended and every buffered event has been read.
    bool atEnd() const;

private:
    std::shared_ptr<ExecutionEventChannel> m_channel;
};

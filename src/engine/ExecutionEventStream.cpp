/*
 * Implements the single-reader event channel. Send appends to a buffer and wakes a suspended
 * reader through the event loop, and take hands events out front to back. The NextEvent awaiter
 * either completes at once or registers itself as the consumer, then takes the next event or
 * reports the end.
 */
#include "engine/ExecutionEventStream.h"

#include "modbus/EventLoopResumer.h"

#include <utility>

void ExecutionEventChannel::send(ExecutionEvent&& event) {
    if (m_finished) {
        return;
    }
    if (m_buffer.capacity() == 0) {
        // Clearing in take keeps the capacity, so this reserve runs only once per channel.
        m_buffer.reserve(4); // started, a request's two, completed
    }
    m_buffer.push_back(std::move(event));
    wakeConsumer();
}

std::optional<ExecutionEvent> ExecutionEventChannel::take() {
    if (m_head == m_buffer.size()) {
        return std::nullopt;
    }
    std::optional<ExecutionEvent> event(std::move(m_buffer[m_head++]));
    // Once everything has been read, the vector is emptied and m_head reset, so the buffer never
    // grows over a long stream.
    if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
    }
    return event;
}

void ExecutionEventChannel::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    wakeConsumer();
}

void ExecutionEventChannel::wakeConsumer() {
    if (m_consumer) {
        m_consumerWoken = true;
        // Clearing m_consumer keeps a second send before the resume from scheduling the reader
        // twice; m_consumerWoken keeps hasReader true until the reader runs.
        EventLoopResumer::resumeSoon(std::exchange(m_consumer, {}));
    }
}

ExecutionEventStream::ExecutionEventStream(std::shared_ptr<ExecutionEventChannel> channel)
    : m_channel(std::move(channel)) {}

ExecutionEventStream::NextEvent::~NextEvent() {
    // A reader destroyed while it waits (its coroutine dropped) is no longer
    // the one to wake.
    if (m_waiting && m_channel && m_channel->m_consumer == m_waiting) {
        m_channel->m_consumer = {};
    }
}

bool ExecutionEventStream::NextEvent::await_ready() noexcept {
    if (!m_channel) {
        return true;
    }
    if (m_channel->hasReader()) {
        // A reader already waits or has been woken, so this one resolves to none at once and
        // leaves m_consumer alone.
        m_refused = true;
        return true;
    }
    return m_channel->bufferedCount() > 0 || m_channel->m_finished;
}

void ExecutionEventStream::NextEvent::await_suspend(std::coroutine_handle<> handle) noexcept {
    m_waiting = handle;
    m_channel->m_consumer = handle;
}

std::optional<ExecutionEvent> ExecutionEventStream::NextEvent::await_resume() {
    m_waiting = {};
    if (!m_channel || m_refused) {
        return std::nullopt;
    }
    // Woken only by an event or the end: an empty buffer now is the end.
    m_channel->m_consumerWoken = false;
    return m_channel->take();
}

bool ExecutionEventStream::atEnd() const {
    return !m_channel || (m_channel->m_finished && m_channel->bufferedCount() == 0);
}

#include "engine/ExecutionEventStream.h"

#include "modbus/EventLoopResumer.h"

#include <utility>

void ExecutionEventChannel::send(ExecutionEvent event) {
    if (m_finished) {
        return;
    }
    if (m_buffer.capacity() == 0) {
        m_buffer.reserve(4); // started, a request's two, completed
    }
    m_buffer.push_back(std::move(event));
    wakeConsumer();
}

std::optional<ExecutionEvent> ExecutionEventChannel::take() {
    if (m_head == m_buffer.size()) {
        return std::nullopt;
    }
    ExecutionEvent event = std::move(m_buffer[m_head++]);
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
        EventLoopResumer::resumeSoon(std::exchange(m_consumer, {}));
    }
}

ExecutionEventStream::ExecutionEventStream(std::shared_ptr<ExecutionEventChannel> channel)
    : m_channel(std::move(channel)) {}

QCoro::Task<std::optional<ExecutionEvent>> ExecutionEventStream::next() {
    // The coroutine holds the channel itself, so it does not depend on this stream object.
    const auto channel = m_channel;
    if (!channel) {
        co_return std::nullopt;
    }
    for (;;) {
        if (auto event = channel->take()) {
            co_return event;
        }
        if (channel->m_finished || channel->m_consumer) {
            co_return std::nullopt;
        }
        struct Wake {
            ExecutionEventChannel& channel;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept {
                channel.m_consumer = handle;
            }
            void await_resume() const noexcept {}
        };
        co_await Wake{*channel};
    }
}

bool ExecutionEventStream::atEnd() const {
    return !m_channel || (m_channel->m_finished && m_channel->bufferedCount() == 0);
}

#include "engine/ExecutionEventStream.h"

#include <utility>

void ExecutionEventChannel::send(ExecutionEvent event) {
    if (m_finished) {
        return;
    }
    m_buffer.push_back(std::move(event));
    wakeConsumer();
}

void ExecutionEventChannel::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    wakeConsumer();
}

void ExecutionEventChannel::wakeConsumer() {
    // The slot resumes the consumer from the event loop, never inside send or finish.
    if (auto consumer = std::exchange(m_consumer, nullptr)) {
        consumer->set(true);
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
        if (!channel->m_buffer.empty()) {
            ExecutionEvent event = std::move(channel->m_buffer.front());
            channel->m_buffer.pop_front();
            co_return event;
        }
        if (channel->m_finished || channel->m_consumer) {
            co_return std::nullopt;
        }
        auto slot = ResumeSlot<bool>::create();
        channel->m_consumer = slot;
        co_await slot->wait();
    }
}

bool ExecutionEventStream::atEnd() const {
    return !m_channel || (m_channel->m_finished && m_channel->m_buffer.empty());
}

#include "modbus/EventLoopResumer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

#include <memory>

void EventLoopResumer::resumeSoon(std::coroutine_handle<> handle) {
    forThisThread().enqueue(Item{handle, {}});
}

void EventLoopResumer::post(QObject* context, std::function<void()> function) {
    if (context == nullptr) {
        return;
    }
    if (context->thread() == QThread::currentThread()) {
        forThisThread().enqueue(Item{{}, std::move(function)});
    } else {
        // A timer cannot be started on another thread; the posted call is
        // dropped by Qt if the context goes first.
        QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);
    }
}

EventLoopResumer::EventLoopResumer(QObject* parent)
    : QObject(parent) {}

EventLoopResumer::~EventLoopResumer() {
    // Items never served are dropped here; their functions' captures may queue
    // more while they are destroyed, so take them out first.
    std::vector<Item> dropped = std::move(m_queue);
    m_queue.clear();
    m_head = 0;
}

EventLoopResumer& EventLoopResumer::forThisThread() {
    // The application thread's resumer is a child of the application, so it
    // and what it still holds go while Qt is still there, not at exit. Other
    // threads own theirs until they end.
    thread_local QPointer<EventLoopResumer> current;
    thread_local std::unique_ptr<EventLoopResumer> owned;
    if (current == nullptr) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application != nullptr && application->thread() == QThread::currentThread()) {
            current = new EventLoopResumer(application);
        } else {
            owned.reset(new EventLoopResumer(nullptr));
            current = owned.get();
        }
    }
    return *current;
}

void EventLoopResumer::enqueue(Item item) {
    m_queue.push_back(std::move(item));
    if (m_timerId == 0) {
        m_timerId = startTimer(0, Qt::PreciseTimer);
    }
}

void EventLoopResumer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = 0;
    // Serves what was queued before this turn, in order. A nested event loop
    // inside an item serves the following items itself, in the same order.
    std::size_t count = m_queue.size() - m_head;
    while (count-- > 0 && m_head < m_queue.size()) {
        Item item = std::move(m_queue[m_head++]);
        if (m_head == m_queue.size()) {
            m_queue.clear();
            m_head = 0;
        }
        if (item.handle) {
            item.handle.resume();
        } else {
            item.function();
        }
    }
    if (m_head < m_queue.size() && m_timerId == 0) {
        m_timerId = startTimer(0, Qt::PreciseTimer);
    }
}

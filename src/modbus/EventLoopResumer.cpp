#include "modbus/EventLoopResumer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

#include <chrono>
#include <memory>

void EventLoopResumer::resumeSoon(std::coroutine_handle<> handle) {
    EventLoopResumer& resumer = forThisThread();
    resumer.enqueue(resumer.m_soon, Item{handle, {}});
}

void EventLoopResumer::resumeAfterTurn(std::coroutine_handle<> handle) {
    EventLoopResumer& resumer = forThisThread();
    resumer.enqueue(resumer.m_afterTurn, Item{handle, {}});
}

void EventLoopResumer::post(QObject* context, std::function<void()> function) {
    if (context == nullptr) {
        return;
    }
    if (context->thread() == QThread::currentThread()) {
        EventLoopResumer& resumer = forThisThread();
        resumer.enqueue(resumer.m_soon, Item{{}, std::move(function)});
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
    const Queue soon = std::exchange(m_soon, {});
    const Queue afterTurn = std::exchange(m_afterTurn, {});
}

std::chrono::microseconds EventLoopResumer::turnBudget() {
    return forThisThread().m_turnBudget;
}

void EventLoopResumer::setTurnBudget(std::chrono::microseconds budget) {
    forThisThread().m_turnBudget = budget;
}

EventLoopResumer& EventLoopResumer::forThisThread() {
    return perThreadInstance<EventLoopResumer>();
}

EventLoopResumer::Item EventLoopResumer::Queue::take() {
    Item item = std::move(items[head++]);
    if (head == items.size()) {
        items.clear();
        head = 0;
    }
    return item;
}

void EventLoopResumer::enqueue(Queue& queue, Item item) {
    queue.items.push_back(std::move(item));
    if (!servesAtThisLoopLevel()) {
        ensureTimer();
    }
}

void EventLoopResumer::ensureTimer() {
    // Qt does not deliver a timer inside its own delivery: an event loop
    // nested in an item that a timer turn serves gets a timer of its own.
    if (m_timerId != 0 && m_timerDeliveryLoopLevel >= 0 &&
        QThread::currentThread()->loopLevel() > m_timerDeliveryLoopLevel) {
        killTimer(std::exchange(m_timerId, 0));
        m_timerDeliveryLoopLevel = -1;
    }
    if (m_timerId == 0) {
        m_timerId = startTimer(0, Qt::PreciseTimer);
    }
}

bool EventLoopResumer::servesAtThisLoopLevel() const {
    return m_scopeLoopLevel >= 0 && m_scopeLoopLevel == QThread::currentThread()->loopLevel();
}

EventLoopResumer::ServingScope::ServingScope()
    : m_resumer(forThisThread())
    , m_outerLoopLevel(
          std::exchange(m_resumer.m_scopeLoopLevel, QThread::currentThread()->loopLevel())) {}

EventLoopResumer::ServingScope::~ServingScope() {
    m_resumer.serve(false);
    m_resumer.m_scopeLoopLevel = m_outerLoopLevel;
}

void EventLoopResumer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    serve(true);
}

void EventLoopResumer::serve(bool timerTurn) {
    // Serving is a serving scope of its own: what items queue meanwhile is
    // served now or, when it must wait, keeps the timer for the next turn, so
    // that a turn that leads to another (as most do) starts no timer.
    const int loopLevel = QThread::currentThread()->loopLevel();
    const int outerDeliveryLoopLevel =
        timerTurn ? std::exchange(m_timerDeliveryLoopLevel, loopLevel) : m_timerDeliveryLoopLevel;
    const int outerLoopLevel = std::exchange(m_scopeLoopLevel, loopLevel);
    const auto start = std::chrono::steady_clock::now();
    const auto run = [&](Queue& queue) {
        Item item = queue.take();
        if (item.handle) {
            item.handle.resume();
        } else {
            item.function();
        }
        return std::chrono::steady_clock::now() - start <= m_turnBudget;
    };
    bool withinBudget = true;
    // What waited for this turn; what is queued there meanwhile waits for the next.
    for (std::size_t due = timerTurn ? m_afterTurn.size() : 0;
         withinBudget && due > 0 && !m_afterTurn.empty(); --due) {
        withinBudget = run(m_afterTurn);
    }
    while (withinBudget && !m_soon.empty()) {
        withinBudget = run(m_soon);
    }
    m_scopeLoopLevel = outerLoopLevel;
    m_timerDeliveryLoopLevel = outerDeliveryLoopLevel;
    armTimerIfPending();
}

void EventLoopResumer::armTimerIfPending() {
    if (!m_soon.empty() || !m_afterTurn.empty()) {
        ensureTimer();
    } else if (m_timerId != 0) {
        killTimer(std::exchange(m_timerId, 0));
    }
}

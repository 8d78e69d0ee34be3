#include "modbus/WaitDeadlines.h"

#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <climits>

WaitDeadlines& WaitDeadlines::forThisThread() {
    return perThreadInstance<WaitDeadlines>();
}

WaitDeadlines::WaitDeadlines(QObject* parent)
    : QObject(parent) {}

WaitDeadlines::Ticket WaitDeadlines::add(const QDeadlineTimer& deadline, Listener* listener) {
    const Ticket ticket{deadline.deadlineNSecs(), ++m_added};
    m_waits.emplace(ticket, listener);
    if (ticket.first < m_armedFor) {
        arm();
    }
    return ticket;
}

void WaitDeadlines::remove(const Ticket& ticket) {
    m_waits.erase(ticket);
}

void WaitDeadlines::arm() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_armedFor = std::numeric_limits<qint64>::max();
    if (m_waits.empty()) {
        return;
    }
    m_armedFor = m_waits.begin()->first.first;
    // Whole milliseconds, rounded up, so that the timer never fires before
    // the deadline; a deadline beyond one timer's range takes several.
    const qint64 remaining = m_armedFor - QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    const qint64 milliseconds = std::clamp<qint64>((remaining + 999'999) / 1'000'000, 0, INT_MAX);
    m_timerId = startTimer(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer);
}

void WaitDeadlines::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    // Each is taken out before it is told, so a listener may end other waits
    // (or start new ones) while being told.
    while (!m_waits.empty() && m_waits.begin()->first.first <= now) {
        Listener* listener = m_waits.begin()->second;
        m_waits.erase(m_waits.begin());
        listener->deadlinePassed();
    }
    arm();
}

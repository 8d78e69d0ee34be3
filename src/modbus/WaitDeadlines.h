// The deadlines of a thread's waits on one Qt timer, armed for the earliest.
// Starting and ending a wait then registers no timer with the event loop,
// which for a short wait (an answer on the local network) is most of what
// the wait would cost the loop. A wait that outlives its deadline hears of
// it from the timer, in deadline order.
#pragma once

#include "modbus/PerThreadInstance.h"

#include <QDeadlineTimer>
#include <QObject>

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

class WaitDeadlines final : public QObject {
public:
    class Listener {
    public:
        virtual void deadlinePassed() = 0;

    protected:
        ~Listener() = default;
    };
    // Names one added deadline: its time (nanoseconds of the steady clock)
    // and the order in which it was added.
    using Ticket = std::pair<qint64, std::uint64_t>;

    static WaitDeadlines& forThisThread();

    // The listener hears of `deadline` once it has passed, unless removed
    // first; it must stay valid until then.
    Ticket add(const QDeadlineTimer& deadline, Listener* listener);
    void remove(const Ticket& ticket);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend WaitDeadlines& perThreadInstance<WaitDeadlines>();
    explicit WaitDeadlines(QObject* parent);
    // Arms the timer for the earliest deadline unless it fires by then
    // anyway; one that fires early (for a deadline removed meanwhile) finds
    // nothing due and arms again.
    void arm();

    std::map<Ticket, Listener*> m_waits;
    std::uint64_t m_added = 0;
    int m_timerId = 0;
    qint64 m_armedFor = std::numeric_limits<qint64>::max();
};

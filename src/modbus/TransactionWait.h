// Where one transaction's coroutine waits: for one turn of the event loop,
// for its socket to report activity, or for the addresses of a host name.
// The last two are bounded by a deadline and by the transaction's stop
// token, and are settled exactly once, by whichever comes first.
//
// A socket notice, a stop and a lookup's answer resume the coroutine right
// in the event-loop callback that brought them, where nothing of anyone
// else's is on the stack. An expired deadline resumes it in a later turn,
// after the other timers due with it: a stop requested by one of those still
// counts as the cancellation it is.
#pragma once

#include "modbus/SocketReadinessMonitor.h"
#include "modbus/WaitDeadlines.h"
#include "modbus/WaitStopRelay.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QObject>

#include <memory>

#include <coroutine>
#include <cstdint>
#include <optional>
#include <stop_token>

class TransactionWait final : private SocketReadinessListener,
                              private WaitDeadlines::Listener,
                              private WaitStopRelay::Entry {
public:
    enum class Outcome { ready, timedOut, cancelled };

private:
    enum class Source { none, socket, lookup };

public:
    // The deadline is read only before the coroutine suspends (it is taken
    // over then), so a reference is enough: awaiters live in the caller's
    // coroutine frame, which is kept small.
    class Awaiter {
    public:
        Awaiter(TransactionWait& owner, Source source, const QDeadlineTimer& deadline)
            : m_owner(owner)
            , m_deadline(deadline)
            , m_source(source) {}
        bool await_ready() { return m_owner.decided(m_source, m_deadline); }
        void await_suspend(std::coroutine_handle<> handle) {
            m_owner.suspend(m_source, m_deadline, handle);
        }
        Outcome await_resume() const { return m_owner.m_outcome; }

    private:
        TransactionWait& m_owner;
        const QDeadlineTimer& m_deadline;
        Source m_source;
    };

    // Awaits one turn of the event loop: ready then, unless a stop is
    // requested by then (cancelled).
    class TurnAwaiter {
    public:
        explicit TurnAwaiter(const TransactionWait& owner)
            : m_owner(owner) {}
        bool await_ready() const { return m_owner.stopRequested(); }
        void await_suspend(std::coroutine_handle<> handle);
        Outcome await_resume() const {
            return m_owner.stopRequested() ? Outcome::cancelled : Outcome::ready;
        }

    private:
        const TransactionWait& m_owner;
    };

    explicit TransactionWait(std::stop_token stop);
    ~TransactionWait();
    TransactionWait(const TransactionWait&) = delete;
    TransactionWait& operator=(const TransactionWait&) = delete;

    bool stopRequested() const { return m_stop.stop_requested(); }

    // co_await: back to the event loop once, as a cheap first wait for what
    // is usually done by then on loopback or a fast link (a connection, an
    // answer); it needs no watch on the socket.
    TurnAwaiter nextTurn() const { return TurnAwaiter(*this); }

    // Takes notices for this socket from now on (of output too when
    // `output` is set), in place of any socket watched before. False, with
    // errno set, when it cannot be watched.
    bool watchSocket(int fd, bool output);
    bool watchesSocket() const { return m_watch != 0; }
    // Notices of the socket watched so far are no longer taken (before it is
    // closed and another one opened).
    void unwatchSocket();
    // co_await: ready once the watched socket reports activity (possibly
    // spurious: try again), with the epoll events in socketEvents().
    Awaiter socketActivity(const QDeadlineTimer& deadline) {
        return {*this, Source::socket, deadline};
    }
    std::uint32_t socketEvents() const { return m_socketEvents; }

    // co_await: ready once the lookup of `hostName` has answered, with the
    // answer in hostInfo().
    Awaiter lookup(const QString& hostName, const QDeadlineTimer& deadline);
    const QHostInfo& hostInfo() const { return *m_hostInfo; }

private:
    struct StopRelay {
        const TransactionWait* wait;
        void operator()() const noexcept { wait->postStop(); }
    };

    void socketNotice(std::uint32_t events) override;
    void deadlinePassed() override;
    void stopArrived() override;
    bool decided(Source source, const QDeadlineTimer& deadline);
    void suspend(Source source, const QDeadlineTimer& deadline, std::coroutine_handle<> handle);
    void endDeadline();
    void endLookup();
    // Ends the wait with `outcome` and resumes the coroutine, which may
    // destroy this object before settle() returns.
    void settle(Outcome outcome);

    std::stop_token m_stop;
    Source m_waitingFor = Source::none;
    std::coroutine_handle<> m_handle;
    std::optional<WaitDeadlines::Ticket> m_deadline; // while a wait is bounded by it
    Outcome m_outcome = Outcome::ready;

    SocketReadinessMonitor::WatchID m_watch = 0;
    std::uint32_t m_socketEvents = 0;
    std::uint32_t m_unclaimedEvents = 0; // noticed while nobody waited

    int m_lookupID = -1;
    std::unique_ptr<QObject> m_lookupContext; // while a lookup runs: its answer's receiver
    std::optional<QHostInfo> m_hostInfo;

    // Declared last: destroyed (in ~TransactionWait) before anything it posts to.
    std::optional<std::stop_callback<StopRelay>> m_stopCallback;
};

/*
 * Lets a transaction coroutine wait for one thing at a time: socket readiness, a host lookup, a
 * deadline or a stop request. suspend records what is awaited, the handle and a deadline. The
 * first source to arrive clears m_waitingFor and resumes the coroutine, so later arrivals find
 * nothing waiting. Socket notices and lookup answers that come while nothing waits are kept, and
 * decided takes them before the next suspension.
 */
#include "modbus/TransactionWait.h"

#include "modbus/EventLoopResumer.h"

#include <utility>

TransactionWait::TransactionWait(std::stop_token stop)
    : WaitStopRelay::Entry(WaitStopRelay::forThisThread())
    , m_stop(std::move(stop)) {
    // A token that can never stop needs no callback.
    if (m_stop.stop_possible()) {
        m_stopCallback.emplace(m_stop, StopRelay{this});
    }
}

TransactionWait::~TransactionWait() {
    // Waits for a stop callback running on another thread right now; after
    // that nothing posts to this object any more.
    m_stopCallback.reset();
    // Every source is ended before the object goes, so none can reach it afterwards.
    unwatchSocket();
    endDeadline();
    endLookup();
}

void TransactionWait::TurnAwaiter::await_suspend(std::coroutine_handle<> handle) {
    // The coroutine resumes in a later turn of the event loop, not inside await_suspend.
    EventLoopResumer::resumeAfterTurn(handle);
}

bool TransactionWait::watchSocket(int fd, bool output) {
    // One watch at a time; ending the old one also drops its unclaimed events.
    unwatchSocket();
    m_watch = SocketReadinessMonitor::forThisThread().watch(fd, output, this);
    return m_watch != 0;
}

void TransactionWait::unwatchSocket() {
    if (m_watch != 0) {
        SocketReadinessMonitor::forThisThread().unwatch(std::exchange(m_watch, 0));
    }
    // Events noted under an earlier watch must not satisfy a wait on a new socket.
    m_unclaimedEvents = 0;
}

TransactionWait::Awaiter TransactionWait::lookup(const QString& hostName,
                                                 const QDeadlineTimer& deadline) {
    // The earlier answer is cleared, so a lookup wait is satisfied only by this call's answer.
    endLookup();
    m_hostInfo.reset();
    // The answer always comes from the event loop, never from inside this call.
    m_lookupContext = std::make_unique<QObject>();
    m_lookupID =
        QHostInfo::lookupHost(hostName, m_lookupContext.get(), [this](const QHostInfo& info) {
            m_lookupID = -1;
            m_hostInfo = info;
            // When nothing waits, the answer stays in m_hostInfo for decided to find.
            if (m_waitingFor == Source::lookup) {
                const EventLoopResumer::ServingScope serving;
                settle(Outcome::ready);
            }
        });
    return {*this, Source::lookup, deadline};
}

void TransactionWait::endLookup() {
    if (m_lookupID >= 0) {
        QHostInfo::abortHostLookup(std::exchange(m_lookupID, -1));
    }
    // An answer already on its way is dropped with its receiver.
    m_lookupContext.reset();
}

void TransactionWait::socketNotice(std::uint32_t events) {
    if (m_waitingFor == Source::socket) {
        m_socketEvents = events;
        settle(Outcome::ready);
    } else {
        // OR-ed together: EPOLLIN and then EPOLLOUT leave both set for the next socket wait.
        m_unclaimedEvents |= events;
    }
}

bool TransactionWait::decided(Source source, const QDeadlineTimer& deadline) {
    // Order of precedence: a stop beats pending readiness, and readiness beats an expired
    // deadline.
    if (m_stop.stop_requested()) {
        m_outcome = Outcome::cancelled;
        return true;
    }
    if (source == Source::socket && m_unclaimedEvents != 0) {
        m_socketEvents = std::exchange(m_unclaimedEvents, 0);
        m_outcome = Outcome::ready;
        return true;
    }
    if (source == Source::lookup && m_hostInfo) {
        m_outcome = Outcome::ready;
        return true;
    }
    if (deadline.hasExpired()) {
        m_outcome = Outcome::timedOut;
        return true;
    }
    return false;
}

void TransactionWait::suspend(Source source, const QDeadlineTimer& deadline,
                              std::coroutine_handle<> handle) {
    m_waitingFor = source;
    m_handle = handle;
    m_deadline = WaitDeadlines::forThisThread().add(deadline, this);
}

void TransactionWait::endDeadline() {
    if (m_deadline) {
        WaitDeadlines::forThisThread().remove(*m_deadline);
        m_deadline.reset();
    }
}

void TransactionWait::deadlinePassed() {
    m_deadline.reset(); // taken out by the deadlines already
    // Something else settled the wait first.
    if (m_waitingFor == Source::none) {
        return;
    }
    // Decided now, resumed in a later turn: see the header.
    const Source source = std::exchange(m_waitingFor, Source::none);
    m_outcome = Outcome::timedOut;
    // A lookup that timed out is aborted; its answer would otherwise be stored later.
    if (source == Source::lookup) {
        endLookup();
    }
    EventLoopResumer::resumeAfterTurn(std::exchange(m_handle, {}));
}

void TransactionWait::stopArrived() {
    // When nothing waits, the next decided sees stop_requested instead.
    if (m_waitingFor != Source::none) {
        const EventLoopResumer::ServingScope serving;
        settle(Outcome::cancelled);
    }
}

void TransactionWait::settle(Outcome outcome) {
    // Cleared before resuming, so a source that fires during the resumed code finds nothing
    // waiting.
    const Source source = std::exchange(m_waitingFor, Source::none);
    m_outcome = outcome;
    endDeadline();
    // A ready lookup has already finished; any other outcome abandons it.
    if (source == Source::lookup && outcome != Outcome::ready) {
        endLookup();
    }
    std::exchange(m_handle, {}).resume();
}

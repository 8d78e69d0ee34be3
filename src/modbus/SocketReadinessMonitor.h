// Tells the sockets of one thread when they may have become ready, through a
// single epoll set that one QSocketNotifier watches for the thread's whole
// life. Watching a socket costs one epoll_ctl and leaves the event loop's own
// poll set alone: under the GLib dispatcher the application runs on, every
// notifier that is created, enabled or disabled wakes the loop through its
// eventfd, an extra write, read and poll for every wait.
//
// Sockets are watched edge-triggered for input (and output, when asked),
// hang-up and errors. A listener hears that something changed, possibly
// spuriously, and must try its operation again (until it would block)
// before waiting once more.
// Listeners are called straight from the notifier's activation, a callback
// of the event loop with nothing of anyone else's on the stack.
#pragma once

#include "modbus/PerThreadInstance.h"

#include <QObject>

#include <cstdint>
#include <unordered_map>

class QSocketNotifier;

class SocketReadinessListener {
public:
    // `events` are the epoll events reported (EPOLLIN, EPOLLOUT, EPOLLERR, ...).
    virtual void socketNotice(std::uint32_t events) = 0;

protected:
    ~SocketReadinessListener() = default;
};

class SocketReadinessMonitor final : public QObject {
public:
    using WatchID = std::uint64_t;

    // The calling thread's monitor; its event loop delivers the notices.
    static SocketReadinessMonitor& forThisThread();

    // Starts watching `fd` for `listener`, for output too when `output` is
    // set (a socket that can take data is reported at once, so a reader
    // leaves it out); 0 with errno set when the socket cannot be watched.
    // The listener must stay valid until unwatch().
    WatchID watch(int fd, bool output, SocketReadinessListener* listener);
    // The listener hears nothing more from this watch. Closing the socket
    // ends the kernel's part, so nothing else is needed.
    void unwatch(WatchID id);

    ~SocketReadinessMonitor() override;

private:
    friend SocketReadinessMonitor& perThreadInstance<SocketReadinessMonitor>();
    explicit SocketReadinessMonitor(QObject* parent);
    void deliverNotices();

    int m_epoll = -1;
    QSocketNotifier* m_notifier = nullptr;
    // Notices name the watch, not the listener: one that arrives for a watch
    // ended while its batch was being delivered is dropped.
    std::unordered_map<WatchID, SocketReadinessListener*> m_listeners;
    WatchID m_lastID = 0;
};

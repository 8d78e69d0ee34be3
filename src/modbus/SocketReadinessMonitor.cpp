#include "modbus/SocketReadinessMonitor.h"

#include "modbus/EventLoopResumer.h"

#include <QSocketNotifier>

#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

SocketReadinessMonitor& SocketReadinessMonitor::forThisThread() {
    return perThreadInstance<SocketReadinessMonitor>();
}

SocketReadinessMonitor::SocketReadinessMonitor(QObject* parent)
    : QObject(parent)
    , m_epoll(epoll_create1(EPOLL_CLOEXEC)) {
    if (m_epoll >= 0) {
        m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { deliverNotices(); });
    }
}

SocketReadinessMonitor::~SocketReadinessMonitor() {
    delete m_notifier;
    if (m_epoll >= 0) {
        ::close(m_epoll);
    }
}

SocketReadinessMonitor::WatchID SocketReadinessMonitor::watch(int fd, bool output,
                                                              SocketReadinessListener* listener) {
    if (m_epoll < 0) {
        errno = EMFILE; // what epoll_create1 could not get
        return 0;
    }
    const WatchID id = ++m_lastID;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET | (output ? EPOLLOUT : 0U);
    event.data.u64 = id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        return 0;
    }
    m_listeners.emplace(id, listener);
    return id;
}

void SocketReadinessMonitor::unwatch(WatchID id) {
    m_listeners.erase(id);
}

void SocketReadinessMonitor::deliverNotices() {
    // A small batch per turn: a busy moment is spread over several turns, so
    // timers and the user's input get their share in between. The notifier
    // fires again while notices remain.
    // What the listeners' coroutines queue is served when this scope ends.
    const EventLoopResumer::ServingScope serving;
    std::array<epoll_event, 16> events;
    int count = 0;
    do {
        count = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 0);
    } while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) {
        // Looked up each time: a listener may end watches (its own or, through
        // what it resumes, others') or start new ones.
        const auto found = m_listeners.find(events[i].data.u64);
        if (found != m_listeners.end()) {
            found->second->socketNotice(events[i].events);
        }
    }
}

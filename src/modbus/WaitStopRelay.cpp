#include "modbus/WaitStopRelay.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Names the entry by serial, not by address: an address may be in use by a
// later entry when the notice arrives.
class StopNotice final : public QEvent {
public:
    explicit StopNotice(std::uint64_t serial)
        : QEvent(type())
        , serial(serial) {}

    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    const std::uint64_t serial;
};

} // namespace

WaitStopRelay::Entry::Entry(WaitStopRelay& relay)
    : m_relay(relay)
    , m_serial(++relay.m_lastSerial)
    , m_next(relay.m_first) {
    if (m_next != nullptr) {
        m_next->m_previous = this;
    }
    relay.m_first = this;
}

WaitStopRelay::Entry::~Entry() {
    (m_previous != nullptr ? m_previous->m_next : m_relay.m_first) = m_next;
    if (m_next != nullptr) {
        m_next->m_previous = m_previous;
    }
}

void WaitStopRelay::Entry::postStop() const {
    QCoreApplication::postEvent(&m_relay, new StopNotice(m_serial));
}

WaitStopRelay::WaitStopRelay(QObject* parent)
    : QObject(parent) {}

WaitStopRelay& WaitStopRelay::forThisThread() {
    return perThreadInstance<WaitStopRelay>();
}

bool WaitStopRelay::event(QEvent* event) {
    if (event->type() != StopNotice::type()) {
        return QObject::event(event);
    }
    // Stops are rare and a thread has a few hundred waits at most: a walk
    // through the list is cheaper than keeping an index for every wait.
    const std::uint64_t serial = static_cast<StopNotice*>(event)->serial;
    for (Entry* entry = m_first; entry != nullptr; entry = entry->m_next) {
        if (entry->m_serial == serial) {
            entry->stopArrived();
            break;
        }
    }
    return true;
}

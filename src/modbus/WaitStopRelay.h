// Carries stop requests to the waits of one thread. A stop may be requested
// on any thread; its callback only posts a notice here, and the notice is
// handed to the wait on the wait's own thread, if that wait is still there.
//
// One object per thread instead of one per wait: a wait that is never
// stopped (nearly all of them) then costs a link in a list, not an object
// of its own with the event loop.
#pragma once

#include "modbus/PerThreadInstance.h"

#include <QObject>

#include <cstdint>

class WaitStopRelay final : public QObject {
public:
    // One wait that takes stops: linked into its thread's relay while it
    // lives. Made and destroyed on that thread.
    class Entry {
    public:
        explicit Entry(WaitStopRelay& relay);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // From any thread: the stop arrives through stopArrived() on the
        // entry's thread, unless the entry is gone by then.
        void postStop() const;

    protected:
        ~Entry();
        virtual void stopArrived() = 0;

    private:
        friend class WaitStopRelay;
        WaitStopRelay& m_relay;
        std::uint64_t m_serial;
        Entry* m_previous = nullptr;
        Entry* m_next = nullptr;
    };

    static WaitStopRelay& forThisThread();

protected:
    bool event(QEvent* event) override;

private:
    friend WaitStopRelay& perThreadInstance<WaitStopRelay>();
    explicit WaitStopRelay(QObject* parent);

    Entry* m_first = nullptr;
    std::uint64_t m_lastSerial = 0;
};

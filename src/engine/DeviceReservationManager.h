// Gives each Device to at most one execution at a time. A caller that finds
// its Device held either fails at once or joins a first-come-first-served
// line for that Device and waits up to the waiting time (10 seconds), counted
// from joining the line. A released Device passes straight to the first
// waiter, so a newcomer can never take it ahead of the line.
//
// Main thread only. Suspended callers are always resumed from the event loop,
// exactly once, by whichever comes first of hand-over, time-out and stop.
#pragma once

#include "engine/DeviceReservationResult.h"
#include "engine/ExecutionClock.h"

#include <QCoroTask>
#include <QUuid>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

class DeviceReservationManager;
struct DeviceReservationTable; // the table of held Devices and lines, private to the .cpp

// Holds one Device while it lives; releasing happens exactly once, on
// release() or on destruction, whichever comes first. Move-only.
class DeviceReservation {
public:
    DeviceReservation() = default;
    DeviceReservation(DeviceReservation&& other) noexcept;
    DeviceReservation& operator=(DeviceReservation&& other) noexcept;
    DeviceReservation(const DeviceReservation&) = delete;
    DeviceReservation& operator=(const DeviceReservation&) = delete;
    ~DeviceReservation();

    bool holdsDevice() const { return m_holdsDevice; }
    const QUuid& deviceID() const { return m_deviceID; }

    // Gives the Device back (to the next waiter, or free). Later calls do nothing.
    void release();

private:
    friend class DeviceReservationManager;
    DeviceReservation(std::weak_ptr<DeviceReservationTable> table, QUuid deviceID);

    std::weak_ptr<DeviceReservationTable> m_table;
    QUuid m_deviceID;
    bool m_holdsDevice = false;
};

// The answer of reserve(): the reservation holds the Device exactly when the
// result is `reserved`.
struct DeviceReservationAttempt {
    DeviceReservationResult result = DeviceReservationResult::cancelled;
    DeviceReservation reservation;
};

class DeviceReservationManager {
public:
    static constexpr std::chrono::milliseconds defaultWaitingTime{10'000};

    explicit DeviceReservationManager(
        std::shared_ptr<ExecutionClock> clock = ExecutionClock::system(),
        std::chrono::milliseconds waitingTime = defaultWaitingTime);
    ~DeviceReservationManager();
    DeviceReservationManager(const DeviceReservationManager&) = delete;
    DeviceReservationManager& operator=(const DeviceReservationManager&) = delete;

    // Asks for a Device. A stopped caller gets `cancelled` even for a free
    // Device. A free Device is reserved, and a held one refused when
    // waitIfBusy is false, without suspending. A waiter handed the Device
    // while its stop is pending passes it on at once and gets `cancelled`.
    QCoro::Task<DeviceReservationAttempt> reserve(QUuid deviceID, bool waitIfBusy,
                                                  std::stop_token stop = {});
    // Reserves a free Device at once, without a coroutine; none when it is
    // held (reserve() then decides between refusing and waiting in line).
    std::optional<DeviceReservation> tryReserve(const QUuid& deviceID);

    // Inspection, for tests and diagnostics.
    bool isReserved(const QUuid& deviceID) const;
    std::size_t waitingCount(const QUuid& deviceID) const;
    std::size_t waitingLineCount() const; // Devices with a non-empty line

private:
    // Shared with the reservations handed out (weakly) and with suspended
    // waits, so that a reservation outliving the manager releases nothing.
    std::shared_ptr<DeviceReservationTable> m_table;
};

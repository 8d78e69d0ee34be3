#include "engine/DeviceReservationManager.h"

#include "engine/ResumeSlot.h"
#include "engine/UuidHash.h"
#include "modbus/EventLoopResumer.h"

#include <QCoreApplication>
#include <QSet>

#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

struct DeviceReservationTable {
    using WaiterID = std::uint64_t;

    // One suspended reserve() call. Whoever removes it from `waiters` resumes it.
    struct Waiter {
        QUuid deviceID;
        std::shared_ptr<ResumeSlot<DeviceReservationResult>> slot;
        std::unique_ptr<ExecutionTimer> timeout;
    };

    DeviceReservationTable(std::shared_ptr<ExecutionClock> clock,
                           std::chrono::milliseconds waitingTime)
        : clock(std::move(clock))
        , waitingTime(waitingTime) {}

    // Gives the Device to the first live waiter, keeping it held throughout,
    // or frees it when nobody waits. A Device that is not held is ignored.
    void release(const QUuid& deviceID) {
        if (!reservedDevices.remove(deviceID)) {
            return;
        }
        const auto line = waitingQueues.find(deviceID);
        if (line == waitingQueues.end()) {
            return;
        }
        while (!line->second.empty()) {
            const WaiterID next = line->second.front();
            line->second.pop_front();
            const auto waiter = waiters.find(next);
            if (waiter == waiters.end()) {
                continue;
            }
            auto slot = std::move(waiter->second.slot);
            waiters.erase(waiter); // also cancels its time-out
            if (line->second.empty()) {
                waitingQueues.erase(line);
            }
            reservedDevices.insert(deviceID);
            slot->set(DeviceReservationResult::reserved);
            return;
        }
        waitingQueues.erase(line);
    }

    std::optional<Waiter> removeWaiter(WaiterID id) {
        const auto found = waiters.find(id);
        if (found == waiters.end()) {
            return std::nullopt;
        }
        Waiter waiter = std::move(found->second);
        waiters.erase(found);
        if (const auto line = waitingQueues.find(waiter.deviceID); line != waitingQueues.end()) {
            std::erase(line->second, id);
            if (line->second.empty()) {
                waitingQueues.erase(line);
            }
        }
        return waiter;
    }

    // Resumes a waiter that is still registered with `result`; a waiter that
    // someone else has already removed is left alone.
    static void resumeIfWaiting(const std::weak_ptr<DeviceReservationTable>& weakTable, WaiterID id,
                                DeviceReservationResult result) {
        const auto table = weakTable.lock();
        if (!table) {
            return;
        }
        if (auto waiter = table->removeWaiter(id)) {
            waiter->slot->set(result);
        }
    }

    // Holds the Device unless it is held already; true when it was free.
    bool take(const QUuid& deviceID) {
        const qsizetype before = reservedDevices.size();
        reservedDevices.insert(deviceID);
        return reservedDevices.size() != before;
    }

    std::shared_ptr<ExecutionClock> clock;
    std::chrono::milliseconds waitingTime;
    // A QSet: it keeps its storage when entries go, so holding and releasing
    // a Device, once per execution, allocates nothing.
    QSet<QUuid> reservedDevices;
    std::map<WaiterID, Waiter> waiters;
    std::unordered_map<QUuid, std::deque<WaiterID>, UuidHash> waitingQueues;
    WaiterID nextWaiterID = 1;
};

DeviceReservation::DeviceReservation(std::weak_ptr<DeviceReservationTable> table, QUuid deviceID)
    : m_table(std::move(table))
    , m_deviceID(deviceID)
    , m_holdsDevice(true) {}

DeviceReservation::DeviceReservation(DeviceReservation&& other) noexcept
    : m_table(std::move(other.m_table))
    , m_deviceID(other.m_deviceID)
    , m_holdsDevice(std::exchange(other.m_holdsDevice, false)) {}

DeviceReservation& DeviceReservation::operator=(DeviceReservation&& other) noexcept {
    if (this != &other) {
        release();
        m_table = std::move(other.m_table);
        m_deviceID = other.m_deviceID;
        m_holdsDevice = std::exchange(other.m_holdsDevice, false);
    }
    return *this;
}

DeviceReservation::~DeviceReservation() {
    release();
}

void DeviceReservation::release() {
    if (!std::exchange(m_holdsDevice, false)) {
        return;
    }
    if (const auto table = m_table.lock()) {
        table->release(m_deviceID);
    }
}

DeviceReservationManager::DeviceReservationManager(std::shared_ptr<ExecutionClock> clock,
                                                   std::chrono::milliseconds waitingTime)
    : m_table(std::make_shared<DeviceReservationTable>(std::move(clock), waitingTime)) {}

DeviceReservationManager::~DeviceReservationManager() = default;

QCoro::Task<DeviceReservationAttempt>
DeviceReservationManager::reserve(QUuid deviceID, bool waitIfBusy, std::stop_token stop) {
    using Result = DeviceReservationResult;
    // Held by the suspended call, so the table outlives a manager torn down meanwhile.
    const auto table = m_table;

    if (stop.stop_requested()) {
        co_return DeviceReservationAttempt{Result::cancelled, {}};
    }
    if (table->take(deviceID)) {
        co_return DeviceReservationAttempt{Result::reserved, DeviceReservation(table, deviceID)};
    }
    if (!waitIfBusy) {
        co_return DeviceReservationAttempt{Result::busy, {}};
    }

    const auto waiterID = table->nextWaiterID++;
    const std::weak_ptr<DeviceReservationTable> weakTable = table;
    auto slot = ResumeSlot<Result>::create();

    // The stop handler is installed before the waiter is registered, and the
    // stop is tested again before registering, so no stop can fall between.
    // It may run on any thread, inline in request_stop(): it only posts.
    const std::stop_callback onStop(stop, [weakTable, waiterID] {
        EventLoopResumer::runSoon(QCoreApplication::instance(), [weakTable, waiterID] {
            DeviceReservationTable::resumeIfWaiting(weakTable, waiterID, Result::cancelled);
        });
    });
    if (stop.stop_requested()) {
        slot->set(Result::cancelled);
    } else {
        auto timeout = table->clock->startTimer(table->waitingTime, [weakTable, waiterID] {
            DeviceReservationTable::resumeIfWaiting(weakTable, waiterID, Result::timedOut);
        });
        table->waiters.emplace(waiterID,
                               DeviceReservationTable::Waiter{deviceID, slot, std::move(timeout)});
        table->waitingQueues[deviceID].push_back(waiterID);
    }

    const Result result = co_await slot->wait();

    if (stop.stop_requested()) {
        // Handed the Device while the stop was pending: pass it straight on.
        if (result == Result::reserved) {
            table->release(deviceID);
        }
        co_return DeviceReservationAttempt{Result::cancelled, {}};
    }
    if (result == Result::reserved) {
        co_return DeviceReservationAttempt{Result::reserved, DeviceReservation(table, deviceID)};
    }
    co_return DeviceReservationAttempt{result, {}};
}

std::optional<DeviceReservation> DeviceReservationManager::tryReserve(const QUuid& deviceID) {
    if (!m_table->take(deviceID)) {
        return std::nullopt;
    }
    return DeviceReservation(m_table, deviceID);
}

bool DeviceReservationManager::isReserved(const QUuid& deviceID) const {
    return m_table->reservedDevices.contains(deviceID);
}

std::size_t DeviceReservationManager::waitingCount(const QUuid& deviceID) const {
    const auto line = m_table->waitingQueues.find(deviceID);
    return line == m_table->waitingQueues.end() ? 0 : line->second.size();
}

std::size_t DeviceReservationManager::waitingLineCount() const {
    return m_table->waitingQueues.size();
}

// The reservation table: one holder per Device, a first-come-first-served
// line, the waiting time counted from joining, and exactly one resumption per
// waiter whatever races.
#include "engine/DeviceReservationManager.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Result = DeviceReservationResult;

namespace {

struct Waiting {
    std::optional<Result> result;
    DeviceReservation reservation;
    int resumptions = 0;
};

std::shared_ptr<Waiting> reserve(DeviceReservationManager& manager, QUuid deviceID, bool waitIfBusy,
                                 std::stop_token stop = {}) {
    auto waiting = std::make_shared<Waiting>();
    [](DeviceReservationManager& manager, QUuid deviceID, bool waitIfBusy, std::stop_token stop,
       std::shared_ptr<Waiting> waiting) -> QCoro::Task<> {
        auto attempt = co_await manager.reserve(deviceID, waitIfBusy, stop);
        waiting->reservation = std::move(attempt.reservation);
        waiting->result = attempt.result;
        ++waiting->resumptions;
    }(manager, deviceID, waitIfBusy, std::move(stop), waiting);
    return waiting;
}

class DeviceReservationManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualExecutionClock> clock = std::make_shared<ManualExecutionClock>();
    DeviceReservationManager manager{clock};
    QUuid device = QUuid::createUuid();
    QUuid otherDevice = QUuid::createUuid();

    // A holder of `device`, reserved without waiting.
    std::shared_ptr<Waiting> hold(const QUuid& id) {
        auto holder = reserve(manager, id, false);
        EXPECT_EQ(holder->result, Result::reserved);
        return holder;
    }
};

TEST_F(DeviceReservationManagerTest, FreeDeviceIsReservedAtOnceAndRefusedWhenHeldWithWaitingOff) {
    auto first = reserve(manager, device, false);
    // Neither path suspends: the answers are there without an event-loop turn.
    ASSERT_EQ(first->result, Result::reserved);
    EXPECT_TRUE(first->reservation.holdsDevice());
    EXPECT_TRUE(manager.isReserved(device));

    auto second = reserve(manager, device, false);
    ASSERT_EQ(second->result, Result::busy);
    EXPECT_FALSE(second->reservation.holdsDevice());
    EXPECT_EQ(manager.waitingCount(device), 0U);

    auto other = reserve(manager, otherDevice, false);
    EXPECT_EQ(other->result, Result::reserved);

    first->reservation.release();
    EXPECT_FALSE(manager.isReserved(device));
    EXPECT_TRUE(manager.isReserved(otherDevice));
    EXPECT_EQ(clock->pendingTimers(), 0U);
}

TEST_F(DeviceReservationManagerTest, StoppedCallerIsCancelledEvenForAFreeDevice) {
    std::stop_source stop;
    stop.request_stop();
    auto stopped = reserve(manager, device, true, stop.get_token());
    EXPECT_EQ(stopped->result, Result::cancelled);
    EXPECT_FALSE(manager.isReserved(device));
}

TEST_F(DeviceReservationManagerTest, WaitersAreServedInOrderAndTheDeviceNeverPassesThroughFree) {
    auto holder = hold(device);
    auto a = reserve(manager, device, true);
    auto b = reserve(manager, device, true);
    EXPECT_FALSE(a->result);
    EXPECT_EQ(manager.waitingCount(device), 2U);

    holder->reservation.release();
    EXPECT_TRUE(manager.isReserved(device)); // handed over, not freed
    EXPECT_EQ(manager.waitingCount(device), 1U);
    EXPECT_FALSE(a->result) << "a waiter is resumed from the event loop, not inside release()";
    drainEvents();
    EXPECT_EQ(a->result, Result::reserved);
    EXPECT_FALSE(b->result);

    a->reservation.release();
    drainEvents();
    EXPECT_EQ(b->result, Result::reserved);
    EXPECT_TRUE(manager.isReserved(device));

    b->reservation.release();
    EXPECT_FALSE(manager.isReserved(device));
    EXPECT_EQ(manager.waitingLineCount(), 0U);
    EXPECT_EQ(a->resumptions + b->resumptions, 2);
    EXPECT_EQ(clock->pendingTimers(), 0U);
}

TEST_F(DeviceReservationManagerTest,
       WaitingTimeIsCountedFromJoiningTheLineAndOthersKeepTheirOrder) {
    auto holder = hold(device);
    auto a = reserve(manager, device, true); // joins at 0 s
    clock->advance(4s);
    auto b = reserve(manager, device, true); // joins at 4 s
    clock->advance(1s);
    auto c = reserve(manager, device, true); // joins at 5 s

    clock->advance(4999ms);
    drainEvents();
    EXPECT_FALSE(a->result);
    clock->advance(1ms); // 10 s after a joined
    drainEvents();
    EXPECT_EQ(a->result, Result::timedOut);
    EXPECT_FALSE(b->result);
    EXPECT_EQ(manager.waitingCount(device), 2U);

    holder->reservation.release(); // b, not c, is next
    drainEvents();
    EXPECT_EQ(b->result, Result::reserved);
    EXPECT_FALSE(c->result);

    clock->advance(5s); // 10 s after c joined
    drainEvents();
    EXPECT_EQ(c->result, Result::timedOut);
    EXPECT_EQ(manager.waitingLineCount(), 0U);
    EXPECT_TRUE(manager.isReserved(device)); // b still holds it
    b->reservation.release();
    EXPECT_FALSE(manager.isReserved(device));
    EXPECT_EQ(a->resumptions + b->resumptions + c->resumptions, 3);
}

TEST_F(DeviceReservationManagerTest, StopWhileWaitingLeavesTheLineFromTheEventLoop) {
    auto holder = hold(device);
    std::stop_source stop;
    auto a = reserve(manager, device, true, stop.get_token());
    auto b = reserve(manager, device, true);

    stop.request_stop();
    EXPECT_FALSE(a->result) << "never resumed inline from request_stop()";
    drainEvents();
    EXPECT_EQ(a->result, Result::cancelled);
    EXPECT_EQ(manager.waitingCount(device), 1U);

    holder->reservation.release();
    drainEvents();
    EXPECT_EQ(b->result, Result::reserved);
    clock->advance(10s); // the stopped waiter's time-out finds nothing
    drainEvents();
    EXPECT_EQ(a->resumptions, 1);
    EXPECT_EQ(b->result, Result::reserved);
}

// A stop and a hand-over in the same turn, in either order: the stopped
// waiter is resumed once with cancelled and the Device goes on to the next
// waiter at once; nobody can take it in between.
TEST_F(DeviceReservationManagerTest, StopAndReleaseInTheSameTurnPassTheDeviceOn) {
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop, then release" : "release, then stop");
        const QUuid id = QUuid::createUuid();
        auto holder = hold(id);
        std::stop_source stop;
        auto a = reserve(manager, id, true, stop.get_token());
        auto b = reserve(manager, id, true);

        if (stopFirst) {
            stop.request_stop();
            holder->reservation.release();
        } else {
            holder->reservation.release();
            stop.request_stop();
        }
        auto newcomer = reserve(manager, id, false);
        EXPECT_EQ(newcomer->result, Result::busy);

        drainEvents();
        EXPECT_EQ(a->result, Result::cancelled);
        EXPECT_FALSE(a->reservation.holdsDevice());
        EXPECT_EQ(b->result, Result::reserved);
        EXPECT_TRUE(manager.isReserved(id));
        EXPECT_EQ(a->resumptions, 1);
        b->reservation.release();
        EXPECT_FALSE(manager.isReserved(id));
        EXPECT_EQ(manager.waitingCount(id), 0U);
    }
}

TEST_F(DeviceReservationManagerTest, NewcomerNeverOvertakesAWaiter) {
    auto holder = hold(device);
    auto a = reserve(manager, device, true);
    holder->reservation.release();
    // a has been handed the Device but has not run yet.
    auto busyNewcomer = reserve(manager, device, false);
    auto waitingNewcomer = reserve(manager, device, true);
    EXPECT_EQ(busyNewcomer->result, Result::busy);
    drainEvents();
    EXPECT_EQ(a->result, Result::reserved);
    EXPECT_FALSE(waitingNewcomer->result);
    a->reservation.release();
    drainEvents();
    EXPECT_EQ(waitingNewcomer->result, Result::reserved);
}

// The shortcut for a free Device takes only a free one: never one that is
// held, nor one already handed to a waiter that has not run yet.
TEST_F(DeviceReservationManagerTest, TryReserveTakesOnlyAFreeDevice) {
    std::optional<DeviceReservation> taken = manager.tryReserve(device);
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->holdsDevice());
    EXPECT_FALSE(manager.tryReserve(device).has_value());
    EXPECT_TRUE(manager.tryReserve(otherDevice).has_value()) << "released again at once";

    auto a = reserve(manager, device, true);
    taken->release();
    EXPECT_FALSE(manager.tryReserve(device).has_value()) << "a newcomer overtook the line";
    drainEvents();
    ASSERT_EQ(a->result, Result::reserved);
    a->reservation.release();
    EXPECT_FALSE(manager.isReserved(device));
    EXPECT_TRUE(manager.tryReserve(device).has_value());
    EXPECT_FALSE(manager.isReserved(device)) << "the reservation releases when it goes";
}

TEST_F(DeviceReservationManagerTest, TimeOutAndHandOverInTheSameTurnResumeOnce) {
    auto holder = hold(device);
    auto a = reserve(manager, device, true);
    clock->advance(10s); // a is out of the line
    holder->reservation.release();
    EXPECT_FALSE(manager.isReserved(device)); // nobody left to hand it to
    drainEvents();
    EXPECT_EQ(a->result, Result::timedOut);
    EXPECT_EQ(a->resumptions, 1);
}

TEST_F(DeviceReservationManagerTest, AReservationReleasesExactlyOnce) {
    auto holder = hold(device);
    auto a = reserve(manager, device, true);
    DeviceReservation moved = std::move(holder->reservation);
    EXPECT_FALSE(holder->reservation.holdsDevice());
    holder->reservation.release(); // moved-from: nothing to give back
    EXPECT_EQ(manager.waitingCount(device), 1U);

    moved.release();
    moved.release();
    drainEvents();
    EXPECT_EQ(a->result, Result::reserved);
    EXPECT_TRUE(manager.isReserved(device)) << "a second release must not free a's Device";

    { DeviceReservation scoped = std::move(a->reservation); } // released on destruction
    EXPECT_FALSE(manager.isReserved(device));
}

} // namespace

// The execution manager's records and streams: whole event sequences up to the
// end of the stream for checks that fail, late and repeated stream requests,
// unknown identifiers, detach, and cancel at every stage of an execution.
#include "engine/ExecutionManager.h"
#include "EngineStore.h"
#include "EngineTestSupport.h"
#include "engine/EventLoopTask.h"
#include "support/FakeModbusServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using R = RequestExecutionResult;

namespace {

// The client's time-outs in these tests, and how long a test waits for what
// must come "at once" (a cancel's end, a Device handed on): long enough for a
// loaded machine, far short of the time-outs, so what came within it came
// from the cancel, not from a time-out.
constexpr double clientTimeoutSeconds = 20.0;
constexpr auto promptly = 10s;

// Builds a manager whose reservation line runs on the test's manual clock, with a real TCP client
// that talks to the fake server. Every execution started through start() is recorded so that the
// teardown can cancel it.
class ExecutionManagerTest : public ::testing::Test {
protected:
    // The client's time-outs are 20 s, so an execution that ends within `promptly` was ended by a
    // cancel or a release and not by a time-out.
    ExecutionManagerTest() { manager = makeManager(clientTimeoutSeconds); }

    // Cancelling an identifier that is already finished or dropped changes nothing (see the
    // unknown-identifier test), so every started identifier can be cancelled here blindly.
    ~ExecutionManagerTest() override {
        // Let every execution the test left behind end before the manager goes.
        for (const auto& id : started) {
            manager->cancelExecution(id);
        }
        spinUntil(
            [this] {
                return !manager->deviceReservationManager().isReserved(deviceID()) &&
                       manager->deviceReservationManager().waitingLineCount() == 0;
            },
            5s);
        drainEvents();
    }

    std::unique_ptr<ExecutionManager> makeManager(double timeoutSeconds) {
        // The predicate reads `waitOnBusy` each time it is called, so a test can switch waiting on
        // after the manager has been built. The reservation manager shares `clock`, so time spent
        // in the line passes only through clock->advance().
        return std::make_unique<ExecutionManager>(
            [this] { return waitOnBusy; }, std::make_shared<DeviceReservationManager>(clock),
            std::make_shared<ModbusTCPClient>(
                ModbusTCPClientConfiguration{timeoutSeconds, timeoutSeconds}));
    }

    // Returns a null QUuid before the first readRequest has created the Device.
    QUuid deviceID() const { return device != nullptr ? device->deviceID() : QUuid(); }

    // A Read Holding Registers Request (start 0, one register) on the fake server.
    DBSchemaV1::DBModelRequest* readRequest(std::uint16_t startAddress = 0) {
        // The Device (on the server's port) and the function (code 3) are created on the first
        // call only. Every later Request shares that one Device and so competes for one
        // reservation.
        if (device == nullptr) {
            device = store.device(server.port());
            readHolding = store.function(3);
        }
        return store.request(device, readHolding, [&](DBSchemaV1::DBModelRequest& request) {
            request.setModBusRegisterStartAddress(startAddress);
            request.setModBusRegisterQuantity(1);
        });
    }

    // Records the identifier for the teardown's cancel. Tests that use manager->startRequest
    // directly are not recorded.
    QUuid start(const DBSchemaV1::DBModelRequest& request) {
        const QUuid id = manager->startRequest(request);
        started.push_back(id);
        return id;
    }

    // If no stream is handed out, the failure is recorded and an empty reader is returned that
    // never ends, so later waits fail by time-out instead of dereferencing nothing.
    std::shared_ptr<StreamReader> read(const QUuid& id) {
        auto stream = manager->eventStream(id);
        EXPECT_TRUE(stream.has_value());
        return stream ? startReading(std::move(*stream)) : std::make_shared<StreamReader>();
    }

    // Waits up to 10 s for the end of the stream and returns every event it carried.
    std::vector<ExecutionEvent> readToEnd(const QUuid& id) {
        auto reader = read(id);
        EXPECT_TRUE(spinUntil([&] { return reader->ended; }, 10s));
        return reader->events;
    }

    // An invalid Request still yields the full four events: started, requestStarted,
    // requestCompleted with invalidRequest, and completed with requestFailed.
    static std::vector<ExecutionEvent> invalidRequestEvents(const QUuid& requestID,
                                                            const std::string& message) {
        return {ExecutionEvent::started(), ExecutionEvent::requestStarted(requestID),
                ExecutionEvent::requestCompleted(requestID, R::invalidRequest(message)),
                ExecutionEvent::completed(
                    ExecutionResult::requestFailed(requestID, R::invalidRequest(message)))};
    }

    // Runs the event loop (the client needs it) until connection `index` was closed by the client.
    bool waitForPeerClose(std::size_t index, std::chrono::milliseconds limit) {
        return spinUntil(
            [&] {
                // connection(index) is asked for only after the count shows that it exists.
                return server.connectionCount() > index &&
                       server.connection(index).peerClosedAt.has_value();
            },
            limit);
    }

    // These are the events a cancelled or stopped execution yields: the stream ends after them,
    // with no requestCompleted and no completed.
    static std::vector<ExecutionEvent> startedOnly(const QUuid& requestID) {
        return {ExecutionEvent::started(), ExecutionEvent::requestStarted(requestID)};
    }

    // The script receives one request, pauses, then answers. The success test reads the reply back
    // as ReadRegisters{0, {0x1234}}.
    static FakeModbusServer::Script answerAfter(std::chrono::milliseconds pause) {
        return FakeModbusServer::Script().receiveRequest().pause(pause).reply(
            {0x03, 0x02, 0x12, 0x34});
    }

    FakeModbusServer server; // silent unless told otherwise
    EngineStore store;
    // Line time-outs fire only inside advance(), so no waiter in these tests times out unless the
    // test moves the clock.
    std::shared_ptr<ManualExecutionClock> clock = std::make_shared<ManualExecutionClock>();
    bool waitOnBusy = false;
    std::unique_ptr<ExecutionManager> manager;
    DBSchemaV1::DBModelDevice* device = nullptr;
    DBSchemaV1::DBModelFunction* readHolding = nullptr;
    std::vector<QUuid> started;
};

TEST_F(ExecutionManagerTest, DisabledRequestEndsBeforeStartReturns) {
    auto* request = readRequest();
    request->setEnabled(false);
    // A disabled Request is refused inside startRequest, before any reservation or connection.
    const QUuid id = start(*request);

    auto stream = manager->eventStream(id);
    ASSERT_TRUE(stream);
    auto reader = startReading(std::move(*stream));
    // Everything was buffered and the stream ended before startRequest returned.
    EXPECT_TRUE(reader->ended);
    EXPECT_EQ(reader->events,
              invalidRequestEvents(request->requestID(), "The Request is disabled."))
        << describeAll(reader->events);
    // A finished execution stays registered until it is detached.
    EXPECT_TRUE(manager->isRegistered(id)); // finished, kept until detached
    manager->detachExecution(id);
    EXPECT_FALSE(manager->isRegistered(id));
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(ExecutionManagerTest, RequestWithoutDeviceOrFunctionIsInvalid) {
    struct Case {
        bool withDevice;
        bool withFunction;
        std::string message;
    };
    // The third case has neither a Device nor a Function and still expects the Device message, so
    // the Device is checked first.
    for (const auto& c : {Case{false, true, "The Request has no Device assigned."},
                          Case{true, false, "The Request has no Function assigned."},
                          Case{false, false, "The Request has no Device assigned."}}) {
        SCOPED_TRACE(c.message);
        // Each case builds a fresh Request on the shared Device.
        auto* request = readRequest();
        if (!c.withDevice) {
            request->setDevice(nullptr);
        }
        if (!c.withFunction) {
            request->setFunction(nullptr);
        }
        const QUuid id = start(*request);
        const auto events = readToEnd(id);
        EXPECT_EQ(events, invalidRequestEvents(request->requestID(), c.message))
            << describeAll(events);
    }
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(ExecutionManagerTest, StreamTakenAfterTheExecutionFinishedHoldsEveryEvent) {
    server.setDefaultScript(answerAfter(0ms));
    auto* request = readRequest();
    const QUuid id = start(*request);
    // Waiting for the client to close connection 0 means the transaction is over. The drain then
    // lets the execution release the Device before the assertion.
    ASSERT_TRUE(waitForPeerClose(0, 5s));
    drainEvents();
    ASSERT_FALSE(manager->deviceReservationManager().isReserved(deviceID()));

    const auto events = readToEnd(id);
    ASSERT_EQ(events.size(), 4U) << describeAll(events);
    EXPECT_EQ(events[0], ExecutionEvent::started());
    EXPECT_EQ(events[1], ExecutionEvent::requestStarted(request->requestID()));
    // get<> returns null when the event holds another alternative; ASSERT_NE stops the test before
    // a dereference.
    const auto* completedRequest = events[2].get<ExecutionEvent::RequestCompleted>();
    ASSERT_NE(completedRequest, nullptr);
    EXPECT_EQ(completedRequest->requestID, request->requestID());
    const auto* success = completedRequest->result.get<R::Success>();
    ASSERT_NE(success, nullptr) << describeAll(events);
    EXPECT_EQ(success->response.data,
              (ModbusResponseData{ModbusResponseData::ReadRegisters{0, {0x1234}}}));
    EXPECT_EQ(events[3], ExecutionEvent::completed(ExecutionResult::success()));
}

TEST_F(ExecutionManagerTest, StreamIsHandedOutOnceAndUnknownIdentifiersChangeNothing) {
    // The 100 ms pause keeps the execution running while streams are requested.
    server.setDefaultScript(answerAfter(100ms));
    const QUuid id = start(*readRequest());
    auto first = manager->eventStream(id);
    EXPECT_TRUE(first.has_value());
    // A second request for the same stream gets nothing.
    EXPECT_FALSE(manager->eventStream(id).has_value());

    const QUuid unknown = QUuid::createUuid();
    EXPECT_FALSE(manager->eventStream(unknown).has_value());
    manager->cancelExecution(unknown);
    manager->detachExecution(unknown);
    // Only the real execution is registered, so the unknown identifier neither added nor removed
    // anything.
    EXPECT_EQ(manager->registeredCount(), 1U);

    auto reader = startReading(std::move(*first));
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s));
    ASSERT_EQ(reader->events.size(), 4U) << describeAll(reader->events);
    EXPECT_EQ(reader->events.back(), ExecutionEvent::completed(ExecutionResult::success()));
}

TEST_F(ExecutionManagerTest, DetachedExecutionRunsToItsEndAndIsThenDropped) {
    server.setDefaultScript(answerAfter(200ms));
    auto* request = readRequest();
    const QUuid id = start(*request);
    auto reader = read(id);
    // Detaching after the stream was taken does not end that stream; the reader still receives all
    // four events.
    manager->detachExecution(id);
    EXPECT_TRUE(manager->isRegistered(id)) << "still running";

    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s));
    EXPECT_EQ(reader->events.size(), 4U) << describeAll(reader->events);
    EXPECT_EQ(reader->events.back(), ExecutionEvent::completed(ExecutionResult::success()));
    EXPECT_FALSE(manager->isRegistered(id)) << "dropped when it finished";
    ASSERT_EQ(server.connectionCount(), 1U);
    // Exactly one request frame reached the server even though the execution was detached.
    EXPECT_EQ(server.connection(0).requests.size(), 1U); // the frame was still sent
}

TEST_F(ExecutionManagerTest, CancelRightAfterStartMakesNoConnection) {
    server.setDefaultScript(answerAfter(0ms));
    auto* request = readRequest();
    const QUuid id = start(*request);
    auto reader = read(id);
    // The cancel comes before the task's first step, so the execution is unregistered at once and
    // its stream can no longer be taken.
    manager->cancelExecution(id);
    EXPECT_FALSE(manager->isRegistered(id));
    EXPECT_FALSE(manager->eventStream(id).has_value());

    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, promptly));
    EXPECT_EQ(reader->events, startedOnly(request->requestID())) << describeAll(reader->events);
    drainEvents();
    // An extra 100 ms of loop time gives any late connection attempt the chance to show up before
    // the count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(server.connectionCount(), 0U);
    EXPECT_FALSE(manager->deviceReservationManager().isReserved(deviceID()));
}

// The task's first step comes only after startRequest has returned: a free
// Device is not reserved yet, and a busy one (waiting off) has not yet
// refused an execution that is cancelled right after its start.
TEST_F(ExecutionManagerTest, TaskTakesItsFirstStepOnlyAfterTheStartReturns) {
    // Connection 0 receives the request and never answers, so the first execution keeps the
    // Device.
    server.addConnectionScript(FakeModbusServer::Script().receiveRequest()); // never answers
    auto* request = readRequest();
    start(*request);
    // Right after startRequest returns the Device is still free, because the task has not taken
    // its first step.
    EXPECT_FALSE(manager->deviceReservationManager().isReserved(deviceID()));
    ASSERT_TRUE(
        spinUntil([&] { return manager->deviceReservationManager().isReserved(deviceID()); }, 10s));

    // With waiting off, this second start would be refused as busy. It is cancelled before its
    // first step, so it ends with only the start's two events and no deviceBusy.
    const QUuid refused = start(*request);
    auto reader = read(refused);
    manager->cancelExecution(refused);
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, promptly));
    EXPECT_EQ(reader->events, startedOnly(request->requestID())) << describeAll(reader->events);
}

TEST_F(ExecutionManagerTest, CancelWhileConnectingEndsTheStreamAndFreesTheDeviceAtOnce) {
    FullBacklogListener listener;
    // The test is skipped when the listener cannot be stalled, since connects would then not hang.
    if (!listener.stalled()) {
        GTEST_SKIP() << "could not stall a loopback listener";
    }
    device = store.device(listener.port());
    readHolding = store.function(3);
    auto* request = store.request(device, readHolding);
    // Waiting is switched on before both starts, so the second one queues behind the first instead
    // of being refused.
    waitOnBusy = true;
    const QUuid first = start(*request);
    const QUuid second = start(*request); // waits in line behind the first
    auto firstReader = read(first);
    auto secondReader = read(second);
    // A waiting count of 1 means the first execution holds the Device and the second is in line.
    ASSERT_TRUE(spinUntil(
        [&] { return manager->deviceReservationManager().waitingCount(deviceID()) == 1; }, 10s));
    // 50 ms of loop time lets the first execution's connect get under way against the stalled
    // listener.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50); // the first is connecting

    manager->cancelExecution(first);
    // The stream may already have ended inside cancelExecution; otherwise it has to end within
    // `promptly`.
    EXPECT_TRUE(firstReader->ended || spinUntil([&] { return firstReader->ended; }, promptly));
    EXPECT_EQ(firstReader->events, startedOnly(request->requestID()))
        << describeAll(firstReader->events);
    // The second gets the Device long before any client time-out.
    EXPECT_TRUE(
        spinUntil([&] { return manager->deviceReservationManager().waitingCount(deviceID()) == 0; },
                  promptly));
    // The second execution now holds the Device, but its own connect stalls too, so its stream
    // stays open.
    EXPECT_TRUE(manager->deviceReservationManager().isReserved(deviceID()));
    EXPECT_FALSE(secondReader->ended);

    manager->cancelExecution(second);
    EXPECT_TRUE(spinUntil(
        [&] { return !manager->deviceReservationManager().isReserved(deviceID()); }, promptly));
    EXPECT_TRUE(spinUntil([&] { return secondReader->ended; }, promptly));
    EXPECT_EQ(secondReader->events, startedOnly(request->requestID()));
}

TEST_F(ExecutionManagerTest, CancelWhileWaitingForTheAnswerHandsTheDeviceToTheNextWaiter) {
    // Connection 0 never answers and connection 1 answers at once, so only the second execution
    // can complete.
    server.addConnectionScript(FakeModbusServer::Script().receiveRequest()); // never answers
    server.addConnectionScript(answerAfter(0ms));
    auto* request = readRequest();
    waitOnBusy = true;
    const QUuid first = start(*request);
    const QUuid second = start(*request);
    auto firstReader = read(first);
    auto secondReader = read(second);
    // The cancel comes only after the first request frame has reached the server, that is, while
    // the answer is awaited.
    ASSERT_TRUE(spinUntil(
        [&] { return server.connectionCount() == 1 && !server.connection(0).requests.empty(); },
        2s));

    manager->cancelExecution(first);
    ASSERT_TRUE(spinUntil([&] { return firstReader->ended; }, promptly));
    EXPECT_EQ(firstReader->events, startedOnly(request->requestID()))
        << describeAll(firstReader->events);

    ASSERT_TRUE(spinUntil([&] { return secondReader->ended; }, 10s));
    EXPECT_EQ(secondReader->events.back(), ExecutionEvent::completed(ExecutionResult::success()))
        << describeAll(secondReader->events);
    // Connection 0, the cancelled one, was closed by the client.
    EXPECT_TRUE(waitForPeerClose(0, promptly)) << "the cancelled connection was closed";
}

TEST_F(ExecutionManagerTest, CancelWhileWaitingInLineLeavesTheLineAtOnce) {
    // The holder's 300 ms answer leaves time to cancel the middle execution while it waits in
    // line.
    server.addConnectionScript(answerAfter(300ms));
    server.addConnectionScript(answerAfter(0ms));
    waitOnBusy = true;
    // Start addresses 0, 1 and 2 make each Request recognisable in the frame that reaches the
    // server.
    auto* holderRequest = readRequest(0);
    auto* cancelledRequest = readRequest(1);
    auto* lastRequest = readRequest(2);
    const QUuid holder = start(*holderRequest);
    const QUuid cancelled = start(*cancelledRequest);
    const QUuid last = start(*lastRequest);
    auto holderReader = read(holder);
    auto cancelledReader = read(cancelled);
    auto lastReader = read(last);
    // A waiting count of 2 means the holder has the Device and both others are in line.
    ASSERT_TRUE(spinUntil(
        [&] { return manager->deviceReservationManager().waitingCount(deviceID()) == 2; }, 10s));

    manager->cancelExecution(cancelled);
    ASSERT_TRUE(spinUntil([&] { return cancelledReader->ended; }, promptly));
    EXPECT_EQ(cancelledReader->events, startedOnly(cancelledRequest->requestID()))
        << describeAll(cancelledReader->events);
    // Only the last execution is still waiting.
    EXPECT_TRUE(
        spinUntil([&] { return manager->deviceReservationManager().waitingCount(deviceID()) == 1; },
                  promptly));

    ASSERT_TRUE(spinUntil([&] { return lastReader->ended; }, 10s));
    EXPECT_EQ(lastReader->events.back(), ExecutionEvent::completed(ExecutionResult::success()));
    ASSERT_EQ(server.connectionCount(), 2U) << "the cancelled execution never connected";
    // The second connection carried the last Request (start address 2).
    const auto connection = server.connection(1);
    ASSERT_EQ(connection.requests.size(), 1U);
    // In a Modbus TCP frame, byte 9 is the low byte of the start address (after the 7-byte header,
    // the function code and the high byte), so 0x02 is the last Request.
    EXPECT_EQ(connection.requests[0].at(9), 0x02);
    // The last execution connects only after the holder has let go of the Device, so by now the
    // holder has ended.
    EXPECT_TRUE(holderReader->ended);
}

TEST_F(ExecutionManagerTest, NothingIsPublishedAfterCancelOfAFinishedExecution) {
    server.setDefaultScript(answerAfter(0ms));
    const QUuid id = start(*readRequest());
    ASSERT_TRUE(waitForPeerClose(0, 5s));
    drainEvents();
    // The execution has finished, so the cancel only unregisters it and sends nothing.
    manager->cancelExecution(id); // finished: only dropped
    EXPECT_FALSE(manager->isRegistered(id));
    EXPECT_FALSE(manager->eventStream(id).has_value());
}

TEST_F(ExecutionManagerTest, DestroyedManagerEndsItsStreamsAndStopsItsExecutions) {
    auto reservations = std::make_shared<DeviceReservationManager>(clock);
    // The test builds its own manager with waiting off and keeps `reservations`, so it can check
    // the Device after the manager is gone.
    manager = std::make_unique<ExecutionManager>(
        [] { return false; }, reservations,
        std::make_shared<ModbusTCPClient>(
            ModbusTCPClientConfiguration{clientTimeoutSeconds, clientTimeoutSeconds}));
    auto* request = readRequest(); // the server never answers
    const QUuid id = manager->startRequest(*request);
    auto reader = read(id);
    ASSERT_TRUE(spinUntil(
        [&] { return server.connectionCount() == 1 && !server.connection(0).requests.empty(); },
        2s));

    // Destroying the manager during the transaction must end the stream and stop the execution.
    manager.reset();
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, promptly));
    EXPECT_EQ(reader->events, startedOnly(request->requestID())) << describeAll(reader->events);
    // The execution stops well before its response time-out and lets go of the Device.
    EXPECT_TRUE(spinUntil([&] { return !reservations->isReserved(deviceID()); }, promptly));
    EXPECT_TRUE(waitForPeerClose(0, promptly));
    EXPECT_EQ(reader->events.size(), 2U) << "nothing after the end";
    // A fresh manager is put back so the teardown has one to call.
    manager = makeManager(clientTimeoutSeconds);
}

// The quit's cancel: an execution in its transaction, one waiting in line and
// a detached one all end at once, and every task returns, long before the
// client's 5 s response time-out.
TEST_F(ExecutionManagerTest, CancelAllEndsEveryExecutionAndEveryTaskReturns) {
    auto* request = readRequest(); // the server never answers
    waitOnBusy = true;
    // The baseline count, because other tasks may already be running on this thread.
    const std::size_t tasksBefore = EventLoopTask::running();
    const QUuid connected = start(*request);
    const QUuid inLine = start(*request);
    const QUuid detached = start(*request);
    auto connectedReader = read(connected);
    auto inLineReader = read(inLine);
    // The detached execution has no reader; only the task count and the registry show that it
    // ended.
    manager->detachExecution(detached);
    ASSERT_TRUE(spinUntil(
        [&] { return server.connectionCount() == 1 && !server.connection(0).requests.empty(); },
        2s));
    // The connected execution holds the Device; `inLine` and `detached` are both waiting.
    ASSERT_EQ(manager->deviceReservationManager().waitingCount(deviceID()), 2U);
    // Each execution runs as one EventLoopTask, three in all.
    EXPECT_EQ(EventLoopTask::running(), tasksBefore + 3);

    manager->cancelAll();
    // cancelAll unregisters every execution synchronously, before the event loop turns.
    EXPECT_EQ(manager->registeredCount(), 0U);
    for (const QUuid& id : {connected, inLine, detached}) {
        EXPECT_FALSE(manager->isRegistered(id));
    }
    // Within 1 s every task has returned; the suspended tasks are resumed from the loop.
    EXPECT_TRUE(spinUntil([&] { return EventLoopTask::running() == tasksBefore; }, 1s));
    for (const auto& reader : {connectedReader, inLineReader}) {
        EXPECT_TRUE(reader->ended);
        EXPECT_EQ(reader->events, startedOnly(request->requestID())) << describeAll(reader->events);
    }
    EXPECT_FALSE(manager->deviceReservationManager().isReserved(deviceID()));
    EXPECT_EQ(manager->deviceReservationManager().waitingLineCount(), 0U);
    // A single connection means no waiter took the Device after the cancel.
    EXPECT_EQ(server.connectionCount(), 1U) << "nothing in line took the Device after the cancel";
    EXPECT_TRUE(waitForPeerClose(0, 1s));
}

// A manager destroyed between a start and the task's first step: the stream
// ends with what the start sent, and the task neither reserves nor connects.
TEST_F(ExecutionManagerTest, ManagerDestroyedBeforeTheFirstStepMakesNoConnection) {
    auto reservations = std::make_shared<DeviceReservationManager>(clock);
    manager = std::make_unique<ExecutionManager>(
        [] { return false; }, reservations,
        std::make_shared<ModbusTCPClient>(
            ModbusTCPClientConfiguration{clientTimeoutSeconds, clientTimeoutSeconds}));
    server.setDefaultScript(answerAfter(0ms));
    auto* request = readRequest();
    // The stream is taken straight after startRequest, before the task's first step can run.
    auto reader = read(manager->startRequest(*request));

    manager.reset();
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, promptly));
    EXPECT_EQ(reader->events, startedOnly(request->requestID())) << describeAll(reader->events);
    // 200 ms with no connection appearing; spinUntil returns false when its limit passes.
    EXPECT_FALSE(spinUntil([&] { return server.connectionCount() > 0; }, 200ms));
    EXPECT_FALSE(reservations->isReserved(deviceID()));
    manager = makeManager(clientTimeoutSeconds);
}

// Five executions of one Device with waiting on: they connect one at a time,
// in start order; the fifth is still in line 10 seconds after it joined and
// ends with the busy time-out unconnected. Each transaction ends only when
// the test lets the server answer, so a slow machine changes nothing.
TEST_F(ExecutionManagerTest, FiveExecutionsOnOneDeviceTakeTurnsAndTheFifthTimesOutInLine) {
    waitOnBusy = true;
    // awaitRelease holds each answer until server.release(k), so the test decides when each
    // transaction ends.
    server.setDefaultScript(
        FakeModbusServer::Script().receiveRequest().awaitRelease().reply({0x03, 0x02, 0x12, 0x34}));
    std::vector<DBSchemaV1::DBModelRequest*> requests;
    std::vector<std::shared_ptr<StreamReader>> readers;
    // Requests with start addresses 0 to 4 are started in order, and each one's stream is read at
    // once.
    for (std::uint16_t k = 0; k < 5; ++k) {
        requests.push_back(readRequest(k));
        readers.push_back(read(start(*requests.back())));
    }
    // The line's clock moves 2.5 s while each connection is held, so the
    // fifth has waited 10 s while the fourth holds the Device.
    for (std::size_t k = 0; k < 4; ++k) {
        // Waits until connection k carries its request, which means execution k holds the Device.
        ASSERT_TRUE(spinUntil(
            [&] { return server.connectionCount() > k && !server.connection(k).requests.empty(); },
            10s))
            << k;
        // No more than k + 1 connections exist, so the others are still in line.
        EXPECT_EQ(server.connectionCount(), k + 1) << "one connection at a time";
        // All five joined the line at clock 0. The k-th advance takes the clock to 2.5·(k+1) s:
        // the fourth execution reaches the Device at 7.5 s, and the last advance reaches 10 s with
        // only the fifth still in line.
        clock->advance(2500ms);
        // The fourth execution is not released here, so it still holds the Device while the fifth
        // times out.
        if (k < 3) {
            server.release(k);
        }
    }
    ASSERT_TRUE(spinUntil([&] { return readers[4]->ended; }, promptly));
    // Event 2 is the busy time-out; the fifth execution never connected.
    EXPECT_EQ(readers[4]->events.at(2),
              ExecutionEvent::requestCompleted(requests[4]->requestID(), R::deviceBusyTimeout()))
        << describeAll(readers[4]->events);
    EXPECT_EQ(readers[4]->events.at(3), ExecutionEvent::completed(ExecutionResult::requestFailed(
                                            requests[4]->requestID(), R::deviceBusyTimeout())));
    // Releasing the fourth only now lets its transaction finish after the fifth's time-out has
    // been checked.
    server.release(3);

    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(spinUntil([&] { return readers[k]->ended; }, 10s));
        EXPECT_EQ(readers[k]->events.back(), ExecutionEvent::completed(ExecutionResult::success()))
            << describeAll(readers[k]->events);
    }
    ASSERT_EQ(server.connectionCount(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        const auto connection = server.connection(k);
        ASSERT_EQ(connection.requests.size(), 1U);
        // Connection k carried start address k, so the executions took the Device in start order.
        EXPECT_EQ(connection.requests[0].at(9), k) << "connection " << k << " is execution " << k;
    }
}

} // namespace

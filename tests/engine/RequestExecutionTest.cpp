// One request as the engine runs it: every read and write function code end
// to end against Debian's pymodbus server, exception answers, refused
// connections, the busy-device setting taking effect at the next start, and
// the reservation paths of a single operation.
#include "engine/RequestExecution.h"
#include "EngineStore.h"
#include "EngineTestSupport.h"
#include "engine/ExecutionManager.h"
#include "support/FakeModbusServer.h"
#include "support/PymodbusServer.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using R = RequestExecutionResult;
using Data = ModbusResponseData;
using DBSchemaV1::DBModelRequest;

namespace {

// The single result of an execution whose stream reads exactly
// started, requestStarted, requestCompleted, completed.
struct Outcome {
    // Set only when the stream holds exactly the four expected events; it is the request's own
    // result, taken from requestCompleted.
    std::optional<R> result;
    // The execution-wide result from the completed event, which tests compare with
    // ExecutionResult::success or requestFailed.
    std::optional<ExecutionResult> finalResult;
    // Text of every event received, filled even when the stream has the wrong shape, so each
    // assertion can print it.
    std::string events;
};

// Owns one ExecutionManager built over a store, a manual clock and a busy-wait flag; test classes
// derive from it alongside a gtest base.
class EngineFixture {
public:
    EngineFixture() {
        // The busy-device callback reads waitOnBusy on each call, so a test can change the member
        // after construction. The reservation manager runs on the manual clock, so its timeouts
        // move only when a test advances it.
        manager = std::make_unique<ExecutionManager>(
            [this] { return waitOnBusy; }, std::make_shared<DeviceReservationManager>(clock),
            std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0}));
    }

    Outcome run(const DBModelRequest& request) { return runOn(*manager, request); }

    // Static so the busy-setting test can drive an engine made by ExecutionManager::create, not
    // only the fixture's own manager.
    static Outcome runOn(ExecutionManager& manager, const DBModelRequest& request) {
        const QUuid id = manager.startRequest(request);
        auto stream = manager.eventStream(id);
        Outcome outcome;
        // A missing stream leaves result and finalResult empty, so a caller's ASSERT_TRUE on the
        // result stops the test.
        if (!stream) {
            ADD_FAILURE() << "no stream";
            return outcome;
        }
        auto reader = startReading(std::move(*stream));
        // Ten seconds of real time bound the wait, so an engine that never ends the stream fails
        // here instead of hanging the test.
        EXPECT_TRUE(spinUntil([&] { return reader->ended; }, 10s));
        manager.detachExecution(id);
        outcome.events = describeAll(reader->events);
        const auto& events = reader->events;
        // Checks the order started, requestStarted, requestCompleted, completed before reading any
        // payload. Any other count or order returns an outcome with only events set.
        if (events.size() != 4 || events[0] != ExecutionEvent::started() ||
            events[1] != ExecutionEvent::requestStarted(request.requestID())) {
            ADD_FAILURE() << "unexpected stream:" << outcome.events;
            return outcome;
        }
        // get returns null when the event holds another alternative; the check below turns that
        // into a failure.
        const auto* completedRequest = events[2].get<ExecutionEvent::RequestCompleted>();
        const auto* completed = events[3].get<ExecutionEvent::Completed>();
        if (completedRequest == nullptr || completed == nullptr ||
            completedRequest->requestID != request.requestID()) {
            ADD_FAILURE() << "unexpected stream:" << outcome.events;
            return outcome;
        }
        outcome.result = completedRequest->result;
        outcome.finalResult = completed->result;
        return outcome;
    }

    EngineStore store;
    std::shared_ptr<ManualExecutionClock> clock = std::make_shared<ManualExecutionClock>();
    // Read through the callback given to the manager, so its value at each start is the one that
    // counts.
    bool waitOnBusy = false;
    std::unique_ptr<ExecutionManager> manager;
};

// One pymodbus server is shared by every test of the suite, so writes made by one case stay in its
// tables for later cases and tests.
class PymodbusExecutionTest : public ::testing::Test, public EngineFixture {
protected:
    // Starts one server per suite with 16 coils, 3 discrete inputs, 40 holding registers and 3
    // input registers. The read expectations below follow from these tables.
    static void SetUpTestSuite() {
        server = std::make_unique<PymodbusServer>();
        PymodbusServer::Configuration configuration;
        configuration.coils = {true, false, true,  true,  false, false, true,  true,
                               true, false, false, false, false, false, false, false};
        configuration.discreteInputs = {false, true, true};
        configuration.holdingRegisters = std::vector<std::uint16_t>(40, 0);
        configuration.holdingRegisters[0] = 0x1234;
        configuration.holdingRegisters[1] = 0xABCD;
        configuration.inputRegisters = {7, 8, 9};
        // The objects that the device identification test expects back from the basic category.
        configuration.identification = {{0x00, "Vendor"}, {0x01, "Product"}, {0x02, "1.0"}};
        server->start(configuration); // checked in SetUp, so each test reports it
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        // If the server failed to start, every test fails with its error text rather than with a
        // connection error.
        ASSERT_TRUE(server->running()) << "pymodbus server: " << server->errorText();
        // Each test gets a new Device row that points at the server's port.
        device = store.device(server->port());
    }

    // Adds a Request for this test's Device with the Function of the given code; configure sets
    // its parameters.
    DBModelRequest* request(std::uint8_t code,
                            const std::function<void(DBModelRequest&)>& configure) {
        return store.request(device, store.function(code), configure);
    }

    static inline std::unique_ptr<PymodbusServer> server;
    DBSchemaV1::DBModelDevice* device = nullptr;
};

TEST_F(PymodbusExecutionTest, EveryReadAndWriteCodeRunsThroughTheEngine) {
    struct Case {
        std::string name;
        std::uint8_t code;
        std::function<void(DBModelRequest&)> configure;
        Data expected;
    };
    // The cases run in order inside one test because the read-back cases depend on the writes made
    // before them.
    const std::vector<Case> cases = {
        {"read coils",
         1,
         [](DBModelRequest& r) {
             r.setModBusStartAddress(0);
             r.setModBusCoilQuantity(10);
         },
         {Data::ReadBits{0, {true, false, true, true, false, false, true, true, true, false}}}},
        {"read discrete inputs",
         2,
         [](DBModelRequest& r) {
             // Starting at 1, two inputs from the table false, true, true read as true, true.
             r.setModBusStartAddress(1);
             r.setModBusCoilQuantity(2);
         },
         {Data::ReadBits{1, {true, true}}}},
        {"read holding registers",
         3,
         [](DBModelRequest& r) {
             r.setModBusRegisterStartAddress(0);
             r.setModBusRegisterQuantity(2);
         },
         {Data::ReadRegisters{0, {0x1234, 0xABCD}}}},
        {"read input registers",
         4,
         [](DBModelRequest& r) {
             r.setModBusRegisterStartAddress(1);
             r.setModBusRegisterQuantity(2);
         },
         {Data::ReadRegisters{1, {8, 9}}}},
        {"write single coil",
         5,
         [](DBModelRequest& r) {
             r.setModBusAddress(12);
             r.setModBusCoilState(true);
         },
         {Data::WriteSingleCoil{12, true}}},
        {"write single register",
         6,
         [](DBModelRequest& r) {
             r.setModBusRegisterAddress(5);
             r.setModBusRegisterValue(0xBEEF);
         },
         {Data::WriteSingleRegister{5, 0xBEEF}}},
        {"write multiple coils",
         15,
         [](DBModelRequest& r) {
             r.setModBusStartAddress(13);
             r.setModBusCoilQuantity(3);
             r.setModBusCoilStatesEntry(13, true);
             r.setModBusCoilStatesEntry(15, true);
         },
         {Data::WriteMultipleCoils{13, 3}}},
        {"write multiple registers",
         16,
         [](DBModelRequest& r) {
             r.setModBusRegisterStartAddress(20);
             r.setModBusRegisterQuantity(2);
             r.setModBusRegisterValuesEntry(20, 0x0102);
             r.setModBusRegisterValuesEntry(21, 0xFFFF);
         },
         {Data::WriteMultipleRegisters{20, 2}}},
        // The writes above reached the server's tables.
        {"read back coils",
         1,
         [](DBModelRequest& r) {
             // Coil 12 was set by the single write, 13 and 15 by the multiple write, and 14 was
             // left off, which gives true, true, false, true.
             r.setModBusStartAddress(12);
             r.setModBusCoilQuantity(4);
         },
         {Data::ReadBits{12, {true, true, false, true}}}},
        {"read back registers",
         3,
         [](DBModelRequest& r) {
             r.setModBusRegisterStartAddress(5);
             r.setModBusRegisterQuantity(1);
         },
         {Data::ReadRegisters{5, {0xBEEF}}}},
        {"read back multiple registers",
         3,
         [](DBModelRequest& r) {
             r.setModBusRegisterStartAddress(20);
             r.setModBusRegisterQuantity(2);
         },
         {Data::ReadRegisters{20, {0x0102, 0xFFFF}}}},
    };
    // Each case creates a new Request, so no parameters carry over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = run(*request(c.code, c.configure));
        ASSERT_TRUE(outcome.result) << outcome.events;
        const auto* success = outcome.result->get<R::Success>();
        ASSERT_NE(success, nullptr) << outcome.events;
        EXPECT_EQ(success->response.data, c.expected) << outcome.events;
        // Every function code here is expected to report the default ModbusResponseType.
        EXPECT_EQ(success->response.responseType, ModbusResponseType{});
        EXPECT_EQ(outcome.finalResult, ExecutionResult::success());
    }
}

// The suite's server holds only 40 holding registers, so a read at 200 is answered with Modbus
// exception code 2. The request's failure then becomes the execution's result.
TEST_F(PymodbusExecutionTest, ExceptionAnswerFailsTheExecution) {
    auto* beyondTable = request(3, [](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(200);
        r.setModBusRegisterQuantity(1);
    });
    const auto outcome = run(*beyondTable);
    EXPECT_EQ(outcome.result, R::modbusException(2)) << outcome.events;
    EXPECT_EQ(outcome.finalResult,
              ExecutionResult::requestFailed(beyondTable->requestID(), R::modbusException(2)));
}

TEST_F(PymodbusExecutionTest, DeviceIdentificationReadsTheBasicCategory) {
    // Code 43 with no parameters set relies on the Request's values as created, which ask for the
    // basic category.
    const auto outcome = run(*request(43, {}));
    ASSERT_TRUE(outcome.result) << outcome.events;
    const auto* identification = outcome.result->get<R::DeviceIdentification>();
    ASSERT_NE(identification, nullptr) << outcome.events;
    const auto* basic =
        identification->result.basic.get<DeviceIdentificationCategoryOutcome::Success>();
    ASSERT_NE(basic, nullptr) << outcome.events;
    EXPECT_EQ(basic->result.objects, (std::vector<DeviceIdentificationObject>{
                                         {0x00, "Vendor"}, {0x01, "Product"}, {0x02, "1.0"}}));
}

class SingleRequestTest : public ::testing::Test, public EngineFixture {};

TEST_F(SingleRequestTest, RefusedConnectionFailsWithTheClientsText) {
    // Expects nothing to listen on the loopback port, so the TCP connect is refused and no
    // reservation is left waiting.
    auto* request = store.request(store.device(unusedLoopbackPort()), store.function(3));
    const auto outcome = run(*request);
    ASSERT_TRUE(outcome.result) << outcome.events;
    const auto* failed = outcome.result->get<R::ConnectionFailed>();
    ASSERT_NE(failed, nullptr) << outcome.events;
    EXPECT_FALSE(failed->message.empty());
    EXPECT_EQ(outcome.finalResult,
              ExecutionResult::requestFailed(request->requestID(), *outcome.result));
    EXPECT_FALSE(manager->deviceReservationManager().waitingLineCount());
}

TEST_F(SingleRequestTest, ResponseOfTheWrongLengthIsAnInvalidResponseAndTheDeviceIsReleased) {
    FakeModbusServer server;
    server.setDefaultScript(
        FakeModbusServer::Script().receiveRequest().reply({0x03, 0x06, 0x02, 0x2B, 0x00, 0x00}));
    auto* device = store.device(server.port());
    auto* request = store.request(device, store.function(3), [](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(0x6B);
        r.setModBusRegisterQuantity(3);
    });
    const auto outcome = run(*request);
    EXPECT_EQ(outcome.result, R::invalidResponse("The Modbus response has an invalid length."))
        << outcome.events;
    // The reservation is released even though the transaction ended in an invalid response.
    EXPECT_FALSE(manager->deviceReservationManager().isReserved(device->deviceID()));
}

// The setting is read from the settings row the windows edit, at every start.
TEST_F(SingleRequestTest, BusySettingSwitchedBetweenTwoStartsTakesEffect) {
    FakeModbusServer server;
    // The 300 ms pause keeps the first request's transaction, and with it the reservation, open
    // while the next two requests start.
    server.setDefaultScript(
        FakeModbusServer::Script().receiveRequest().pause(300ms).reply({0x03, 0x02, 0x00, 0x01}));
    auto* settings = store.settings();
    settings->setWaitOnModbusDeviceBusy(false);
    auto engine = ExecutionManager::create(settings);
    // ExecutionManager::create builds the same client configuration that the fixture passes by
    // hand.
    EXPECT_EQ(engine->modbusTCPClient().configuration(), (ModbusTCPClientConfiguration{3.0, 3.0}));
    auto* request = store.request(store.device(server.port()), store.function(3));

    const QUuid holder = engine->startRequest(*request);
    auto holderReader = startReading(*engine->eventStream(holder));
    // One connection means the holder has reserved the device and reached the server.
    ASSERT_TRUE(spinUntil([&] { return server.connectionCount() == 1; }, 10s));

    const auto refused = runOn(*engine, *request);
    EXPECT_EQ(refused.result, R::deviceBusy()) << refused.events;
    // The refused request opened no connection of its own.
    EXPECT_EQ(server.connectionCount(), 1U);

    settings->setWaitOnModbusDeviceBusy(true);
    // With waiting now on, this start waits for the holder to finish and then makes the second
    // connection.
    const auto waited = runOn(*engine, *request);
    ASSERT_TRUE(waited.result) << waited.events;
    EXPECT_TRUE(waited.result->is<R::Success>()) << waited.events;
    EXPECT_TRUE(holderReader->ended);
    EXPECT_EQ(server.connectionCount(), 2U);
}

// executeRequest on its own: the reservation paths around one operation.
class ExecuteRequestTest : public ::testing::Test {
protected:
    // A default stop_token can never be stopped; the cancel test passes one from its own
    // stop_source.
    ExecutionContext context(std::stop_token stop = {}) {
        return ExecutionContext{reservations, client, std::move(stop), {}};
    }
    RequestExecutionSnapshot snapshot() const {
        // Each snapshot gets a new request ID but shares deviceID, so every call competes for one
        // reservation. The operation reads one holding register at address 0.
        return RequestExecutionSnapshot{QUuid::createUuid(),
                                        {deviceID, "127.0.0.1", server.port(), 1},
                                        {3, {0x00, 0x00, 0x00, 0x01}}};
    }

    FakeModbusServer server;
    std::shared_ptr<ManualExecutionClock> clock = std::make_shared<ManualExecutionClock>();
    std::shared_ptr<DeviceReservationManager> reservations =
        std::make_shared<DeviceReservationManager>(clock);
    std::shared_ptr<ModbusTCPClient> client =
        std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0});
    QUuid deviceID = QUuid::createUuid();
};

TEST_F(ExecuteRequestTest, BusyDeviceWithoutWaitingOpensNoConnectionAndReleasesNothing) {
    // Reserved without waiting and never released here, so the device stays held for the whole
    // test.
    auto held = runTask(reservations->reserve(deviceID, false), 1s);
    ASSERT_TRUE(held && held->result == DeviceReservationResult::reserved);

    // The last argument is false, so a busy device is refused at once instead of waited for.
    auto result = runTask(executeRequest(context(), snapshot(), false), 1s);
    EXPECT_EQ(result, R::deviceBusy());
    EXPECT_TRUE(reservations->isReserved(deviceID)) << "the holder keeps it";
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(ExecuteRequestTest, WaitingRequestRunsWhenTheHolderReleasesOrTimesOut) {
    server.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply({0x03, 0x02, 0, 9}));
    auto held = runTask(reservations->reserve(deviceID, false), 1s);
    ASSERT_TRUE(held);

    std::optional<R> first;
    // The result arrives through a continuation, so the test polls with drainEvents and spinUntil
    // instead of blocking.
    executeRequest(context(), snapshot(), true).then([&](R r) { first = std::move(r); });
    drainEvents();
    // After pending events are processed, the request is still queued behind the holder.
    EXPECT_FALSE(first);
    held->reservation.release();
    ASSERT_TRUE(spinUntil([&] { return first.has_value(); }, 10s));
    EXPECT_TRUE(first->is<R::Success>()) << describe(*first);
    EXPECT_FALSE(reservations->isReserved(deviceID));

    // Reserves again so the second request must wait; heldAgain stays alive until the end of the
    // test.
    auto heldAgain = runTask(reservations->reserve(deviceID, false), 1s);
    std::optional<R> second;
    executeRequest(context(), snapshot(), true).then([&](R r) { second = std::move(r); });
    // Advancing the manual clock by 10 s passes the waiting deadline without any real delay.
    clock->advance(10s);
    ASSERT_TRUE(spinUntil([&] { return second.has_value(); }, 10s));
    EXPECT_EQ(second, R::deviceBusyTimeout());
    // Only the first request reached the server; the timed-out one never connected.
    EXPECT_EQ(server.connectionCount(), 1U);
}

TEST_F(ExecuteRequestTest, StopDuringTheTransactionGivesCancelledAndReleasesTheDevice) {
    server.setDefaultScript(
        FakeModbusServer::Script().receiveRequest().pause(200ms).reply({0x03, 0x02, 0, 9}));
    std::stop_source stop;
    std::optional<R> result;
    executeRequest(context(stop.get_token()), snapshot(), false).then([&](R r) {
        result = std::move(r);
    });
    // Waits until the server has received the request, so the stop lands inside the 200 ms pause
    // of the reply.
    ASSERT_TRUE(spinUntil(
        [&] { return server.connectionCount() == 1 && !server.connection(0).requests.empty(); },
        2s));
    stop.request_stop();
    EXPECT_FALSE(result) << "resumed from the event loop, not inside request_stop()";
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 10s));
    EXPECT_EQ(result, R::cancelled());
    // Cancellation still releases the reservation taken for the transaction.
    EXPECT_FALSE(reservations->isReserved(deviceID));
}

} // namespace

// Read Device Identification end to end through ExecutionManager::startRequest
// against real peers: Debian's pymodbus server with all seven objects set,
// long enough that the regular category needs continuations, and libmodbus,
// which does not serve code 43 and answers exception 1 to both categories.
#include "EngineStore.h"
#include "EngineTestSupport.h"
#include "engine/ExecutionManager.h"
#include "support/LibmodbusServer.h"
#include "support/PymodbusServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Outcome = DeviceIdentificationCategoryOutcome;
using Failure = DeviceIdentificationFailure;
using R = RequestExecutionResult;

namespace {

class DeviceIdentificationPeerTest : public ::testing::Test {
protected:
    // Runs a Read Device Identification Request on a Device at `port` and
    // returns its stream, which must have ended.
    std::vector<ExecutionEvent> identify(std::uint16_t port) {
        auto* device = store.device(port, QStringLiteral("127.0.0.1"), 3);
        request = store.request(device, store.function(43), [](DBSchemaV1::DBModelRequest& r) {
            r.setModBusMEIType(0x0E);
            r.setModBusReadDeviceIDCode(0x04); // individual access, as configured: not used
            r.setModBusObjectID(0x05);
        });
        const QUuid id = manager.startRequest(*request);
        auto stream = manager.eventStream(id);
        EXPECT_TRUE(stream.has_value());
        auto reader = startReading(std::move(*stream));
        EXPECT_TRUE(spinUntil([&] { return reader->ended; }, 20s));
        manager.detachExecution(id);
        return reader->events;
    }

    std::vector<ExecutionEvent>
    expectedStream(const DeviceIdentificationExecutionResult& identification,
                   const ExecutionResult& final) const {
        return {ExecutionEvent::started(), ExecutionEvent::requestStarted(request->requestID()),
                ExecutionEvent::requestCompleted(request->requestID(),
                                                 R::deviceIdentification(identification)),
                ExecutionEvent::completed(final)};
    }

    EngineStore store;
    ExecutionManager manager{
        [] { return false; }, std::make_shared<DeviceReservationManager>(),
        std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0})};
    DBSchemaV1::DBModelRequest* request = nullptr;
};

} // namespace

TEST_F(DeviceIdentificationPeerTest, PymodbusWithAllSevenObjectsNeedsContinuations) {
    // 60 characters each: the three basic objects fit one answer, the seven
    // that pymodbus sends for the regular category from object 0 do not.
    std::map<std::uint8_t, std::string> objects;
    for (std::uint8_t id = 0; id <= 6; ++id) {
        objects[id] =
            "Object " + std::to_string(id) + " " + std::string(51, static_cast<char>('a' + id));
    }
    PymodbusServer server;
    PymodbusServer::Configuration configuration;
    configuration.identification = objects;
    ASSERT_TRUE(server.start(configuration)) << server.errorText();

    const auto events = identify(server.port());

    DeviceIdentificationResult basic{0x01, 0x83, {}};
    DeviceIdentificationResult regular{0x02, 0x83, {}};
    for (const auto& [id, text] : objects) {
        (id <= 2 ? basic : regular).objects.push_back({id, text});
    }
    EXPECT_EQ(events, expectedStream({Outcome::success(basic), Outcome::success(regular)},
                                     ExecutionResult::success()))
        << describeAll(events);
    // One basic read; regular reads from 0, 3 and 6: the answers broke off at
    // object 3 and object 6.
    EXPECT_EQ(manager.modbusTCPClient().lastTransactionIdentifier(), 4);
}

TEST_F(DeviceIdentificationPeerTest, LibmodbusAnswersExceptionOneToBothCategories) {
    LibmodbusServer server;
    ASSERT_TRUE(server.start()) << server.errorText();

    const auto events = identify(server.port());

    const DeviceIdentificationExecutionResult identification{
        Outcome::failed(Failure::modbusException(1)), Outcome::failed(Failure::modbusException(1))};
    EXPECT_EQ(events, expectedStream(identification, ExecutionResult::requestFailed(
                                                         request->requestID(),
                                                         R::deviceIdentification(identification))))
        << describeAll(events);
    EXPECT_EQ(manager.modbusTCPClient().lastTransactionIdentifier(), 2);
}

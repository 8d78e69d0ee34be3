// Read Device Identification through the request execution and a real client
// against the scripted server: which reads reach the server, how many, and
// the outcome of each category. Silence is cut short by a 300 ms response
// time-out.
#include "engine/DeviceIdentificationExecution.h"
#include "engine/RequestExecution.h"
#include "support/DeviceIdentificationFakeServer.h"
#include "support/TaskRunner.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Server = DeviceIdentificationFakeServer;
using Page = Server::Page;
using Outcome = DeviceIdentificationCategoryOutcome;
using Failure = DeviceIdentificationFailure;
using Read = std::pair<std::uint8_t, std::uint8_t>;

// The objects the tests expect in the basic category (ids 0x00 to 0x02); each case's expected
// basic outcome is built from them or from a subset chosen by pick.
const std::vector<std::pair<std::uint8_t, std::string>> basicObjects{
    {0x00, "Quillon Devices"}, {0x01, "QD-100"}, {0x02, "V2.11"}};
// The objects the tests expect in the regular category (ids 0x03 to 0x06), kept apart from the
// basic ones so a regular result can be compared without them.
const std::vector<std::pair<std::uint8_t, std::string>> regularObjects{
    {0x03, "http://devices.example"},
    {0x04, "Quillon Test Device"},
    {0x05, "QD-100-T"},
    {0x06, "Fixture"}};

// Builds an expected result by copying the pairs in the order given, so a case must list its
// objects in the order the execution is expected to keep them.
DeviceIdentificationResult
result(std::uint8_t category, std::uint8_t conformity,
       const std::vector<std::pair<std::uint8_t, std::string>>& objects) {
    DeviceIdentificationResult value{category, conformity, {}};
    for (const auto& [id, text] : objects) {
        value.objects.push_back({id, text});
    }
    return value;
}

// Collects objects by id from both tables, in the order of `ids`, not table order: pick({2, 1})
// yields object 2, then object 1. An id found in neither table is silently dropped.
std::vector<std::pair<std::uint8_t, std::string>> pick(const std::vector<std::uint8_t>& ids) {
    std::vector<std::pair<std::uint8_t, std::string>> picked;
    for (const std::uint8_t id : ids) {
        for (const auto& object : basicObjects) {
            if (object.first == id) {
                picked.push_back(object);
            }
        }
        for (const auto& object : regularObjects) {
            if (object.first == id) {
                picked.push_back(object);
            }
        }
    }
    return picked;
}

// Expected outcomes when each category arrives whole in a single page with conformity 0x01.
const Outcome basicInOnePage = Outcome::success(result(0x01, 0x01, basicObjects));
const Outcome regularInOnePage = Outcome::success(result(0x02, 0x01, regularObjects));

void answerBasicInOnePage(Server& server) {
    // Scripts the single page that answers the basic read from object 0, with its flag false and
    // basicObjects as the page's objects.
    server.script(0x01, 0x00, Page{0x01, false, 0x00, basicObjects});
}
void answerRegularInOnePage(Server& server) {
    // A regular read from 0 may carry the basic objects too; they are skipped.
    server.script(0x02, 0x00, Page{0x01, false, 0x00, pick({0, 1, 2, 3, 4, 5, 6})});
}

// One parameterised case. `script` prepares the server, `basic` and `regular` are the expected
// outcomes per category, and `reads` lists the (category code, object id) pairs the server must
// receive, in order.
struct ServerCase {
    const char* name;
    std::function<void(Server&)> script;
    Outcome basic;
    Outcome regular;
    std::vector<Read> reads;
};

const ServerCase serverCases[] = {
    {"SeveralPages",
     [](Server& server) {
         // In this case each page's third value is the object id of the next read: (1,0) → (1,1) →
         // (1,2), and the false page ends the category. The regular pages follow the same chain, 0
         // → 4 → 6.
         server.script(0x01, 0x00, Page{0x81, true, 0x01, pick({0})});
         server.script(0x01, 0x01, Page{0x81, true, 0x02, pick({1})});
         server.script(0x01, 0x02, Page{0x81, false, 0x00, pick({2})});
         server.script(0x02, 0x00, Page{0x82, true, 0x04, pick({0, 1, 2, 3})});
         server.script(0x02, 0x04, Page{0x82, true, 0x06, pick({4, 5})});
         server.script(0x02, 0x06, Page{0x82, false, 0x00, pick({6})});
     },
     Outcome::success(result(0x01, 0x81, basicObjects)),
     Outcome::success(result(0x02, 0x82, regularObjects)),
     {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 4}, {2, 6}}},
    {"NextObjectThatDoesNotProgress",
     [](Server& server) {
         // The second page names 0x01 as the next object again, the same id it was read from. The
         // expected partial result keeps objects 0 and 1, and no third basic read follows.
         server.script(0x01, 0x00, Page{0x01, true, 0x01, pick({0})});
         server.script(0x01, 0x01, Page{0x01, true, 0x01, pick({1})});
         answerRegularInOnePage(server);
     },
     Outcome::partial(result(0x01, 0x01, pick({0, 1})),
                      Failure::invalidResponse(DeviceIdentificationText::nonProgressing)),
     regularInOnePage,
     {{1, 0}, {1, 1}, {2, 0}}},
    {"NextObjectZero",
     [](Server& server) {
         answerBasicInOnePage(server);
         // A next object of 0 with the flag true points back to the start. It is also expected as
         // nonProgressing, and objects 3 and 4 are kept.
         server.script(0x02, 0x00, Page{0x01, true, 0x00, pick({3, 4})});
     },
     basicInOnePage,
     Outcome::partial(result(0x02, 0x01, pick({3, 4})),
                      Failure::invalidResponse(DeviceIdentificationText::nonProgressing)),
     {{1, 0}, {2, 0}}},
    {"ConformityChangesBetweenPages",
     [](Server& server) {
         answerBasicInOnePage(server);
         // Conformity 0x81 on the first page and 0x82 on the second. The expected outcome keeps
         // 0x81 and only the first page's objects 3 and 4, while the read at 5 is still made.
         server.script(0x02, 0x00, Page{0x81, true, 0x05, pick({3, 4})});
         server.script(0x02, 0x05, Page{0x82, false, 0x00, pick({5, 6})});
     },
     basicInOnePage,
     Outcome::partial(result(0x02, 0x81, pick({3, 4})),
                      Failure::invalidResponse(DeviceIdentificationText::conformityChanged)),
     {{1, 0}, {2, 0}, {2, 5}}},
    {"RepeatedObject",
     [](Server& server) {
         // Pages return objects 0, 1, then 2, 1. The expected result holds 0, 1 and 2 once each,
         // so the repeated 1 is dropped while the new 2 from the same page is kept.
         server.script(0x01, 0x00, Page{0x02, true, 0x02, pick({0, 1})});
         server.script(0x01, 0x02, Page{0x02, false, 0x00, pick({2, 1})});
         answerRegularInOnePage(server);
     },
     Outcome::partial(result(0x01, 0x02, basicObjects),
                      Failure::invalidResponse(
                          "Device Identification object 0x01 was returned more than once.")),
     regularInOnePage,
     {{1, 0}, {1, 2}, {2, 0}}},
    {"SilenceOnTheFirstPage",
     [](Server& server) {
         // Silence on the first basic read fails that category with a time-out, yet the regular
         // read is still made and succeeds.
         server.script(0x01, 0x00, Server::Silence{});
         answerRegularInOnePage(server);
     },
     Outcome::failed(Failure::timeout()),
     regularInOnePage,
     {{1, 0}, {2, 0}}},
    {"SilenceOnALaterPage",
     [](Server& server) {
         answerBasicInOnePage(server);
         // The regular category keeps object 3 from its first page, then times out at the read
         // from object 4.
         server.script(0x02, 0x00, Page{0x03, true, 0x04, pick({3})});
         server.script(0x02, 0x04, Server::Silence{});
     },
     basicInOnePage,
     Outcome::partial(result(0x02, 0x03, pick({3})), Failure::timeout()),
     {{1, 0}, {2, 0}, {2, 4}}},
    {"ExceptionToBothCategories",
     [](Server& server) { server.setUnscriptedIdentification(Server::Exception{0x01}); },
     Outcome::failed(Failure::modbusException(0x01)),
     Outcome::failed(Failure::modbusException(0x01)),
     {{1, 0}, {2, 0}}},
};

class DeviceIdentificationExecutionTest : public ::testing::TestWithParam<ServerCase> {
protected:
    // The default data asks for read code 0x01 from object 0 under MEI type 0x0E, with function
    // 0x2B; the cases still expect both categories read. Unit 0x11 is checked on every request the
    // server receives.
    RequestExecutionSnapshot snapshot(std::vector<std::uint8_t> data = {0x0E, 0x01, 0x00}) const {
        RequestExecutionSnapshot value;
        value.requestID = QUuid::createUuid();
        value.device = {deviceID, "127.0.0.1", server.port(), 0x11};
        value.operation = {0x2B, std::move(data)};
        return value;
    }

    // Every run shares the fixture's reservations, client and stop token, so a test can swap
    // `client` or request a stop before or during run().
    ExecutionContext context() const { return {reservations, client, stopSource.get_token(), {}}; }

    RequestExecutionResult run(const RequestExecutionSnapshot& request) {
        // The 10 s limit guards against a hang. When it is hit, the failure is recorded and
        // cancelled is returned so the remaining checks still run.
        auto result = runTask(executeRequest(context(), request, false), 10s);
        EXPECT_TRUE(result.has_value()) << "the execution did not end";
        return result.value_or(RequestExecutionResult::cancelled());
    }

    Server server;
    QUuid deviceID = QUuid::createUuid();
    std::shared_ptr<DeviceReservationManager> reservations =
        std::make_shared<DeviceReservationManager>();
    // The second value is the response time-out in seconds: 0.3 here ends each scripted silence.
    std::shared_ptr<ModbusTCPClient> client =
        std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{1.0, 0.3});
    std::stop_source stopSource;
};

} // namespace

TEST_P(DeviceIdentificationExecutionTest, OutcomesAndReadsAtTheServer) {
    const ServerCase& testCase = GetParam();
    testCase.script(server);
    // Every read goes out on the one reservation, each on a connection of its own.
    int readsWhileReserved = 0;
    // Counts each request that arrives while the Device is reserved. Equality with the number of
    // reads below shows the reservation was held for every read, not only the first.
    server.setOnRequest([&](const Server::ReceivedRequest&) {
        readsWhileReserved += reservations->isReserved(deviceID) ? 1 : 0;
    });

    const RequestExecutionResult outcome = run(snapshot());

    const auto* identification = outcome.get<RequestExecutionResult::DeviceIdentification>();
    // get returns null when the result is of another kind; the assertion then stops the test
    // before the dereferences below.
    ASSERT_NE(identification, nullptr) << describe(outcome);
    EXPECT_EQ(identification->result.basic, testCase.basic)
        << describe(identification->result.basic);
    EXPECT_EQ(identification->result.regular, testCase.regular)
        << describe(identification->result.regular);
    EXPECT_EQ(server.identificationReads(), testCase.reads);
    EXPECT_EQ(readsWhileReserved, static_cast<int>(testCase.reads.size()));
    EXPECT_EQ(server.connectionCount(), static_cast<int>(testCase.reads.size()));
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.unitIdentifier, 0x11);
    }
    // The reservation must be released once the execution ends, whatever the outcome.
    EXPECT_FALSE(reservations->isReserved(deviceID));
}

INSTANTIATE_TEST_SUITE_P(Server, DeviceIdentificationExecutionTest,
                         ::testing::ValuesIn(serverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceIdentificationExecutionTest, InvalidConfigurationSendsNothingAndReleasesTheDevice) {
    // MEI type 0x0D instead of 0x0E is rejected before anything is sent, and the reservation is
    // not left held.
    EXPECT_EQ(run(snapshot({0x0D, 0x01, 0x00})),
              RequestExecutionResult::invalidRequest(
                  "Invalid Read Device Identification request configuration."));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(reservations->isReserved(deviceID));
}

TEST_F(DeviceIdentificationExecutionTest, StopDuringASilentReadEndsTheWholeRequest) {
    answerBasicInOnePage(server);
    server.script(0x02, 0x00, Server::Silence{});
    // Kept under run()'s 10 s limit, so a stop that is ignored shows up as the elapsed-time check
    // failing rather than as run() giving up.
    constexpr auto responseTimeout = 8s; // within run()'s limit
    client = std::make_shared<ModbusTCPClient>(
        ModbusTCPClientConfiguration{1.0, std::chrono::duration<double>(responseTimeout).count()});
    server.setOnRequest([&](const Server::ReceivedRequest& request) {
        // The PDU is function, MEI type, read code, object id, so a third byte of 0x02 marks the
        // regular read. The stop comes 50 ms after it arrives, while the server stays silent.
        if (request.pdu.size() == 4 && request.pdu[2] == 0x02) {
            QTimer::singleShot(50, [&] { stopSource.request_stop(); });
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(snapshot()), RequestExecutionResult::cancelled());
    EXPECT_LT(std::chrono::steady_clock::now() - start, responseTimeout)
        << "the stop is honoured before the response deadline";
    // The regular read did reach the server, and no further read follows the stop.
    EXPECT_EQ(server.identificationReads(), (std::vector<Read>{{1, 0}, {2, 0}}));
    EXPECT_FALSE(reservations->isReserved(deviceID));
}

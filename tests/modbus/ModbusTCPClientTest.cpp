// The client against our scriptable fake server on loopback: every way a
// transaction ends, the deadlines, the counter and cancellation.
#include "modbus/ModbusTCPClient.h"

#include "support/FakeModbusServer.h"
#include "support/ModbusTCPPrinting.h"
#include "support/TaskRunner.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Script = FakeModbusServer::Script;
using Clock = std::chrono::steady_clock;

namespace {

const Bytes readRegisters{0x03, 0x00, 0x10, 0x00, 0x02}; // FC 3, 2 registers from 0x10
const Bytes registersAnswer{0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD};
constexpr std::uint8_t unit = 0x11;

// A transaction run to its end on the event loop, with its duration.
struct Outcome {
    ModbusTCPResult result;
    std::chrono::milliseconds elapsed;
};

Outcome perform(ModbusTCPClient& client, ModbusTCPRequest request, std::stop_token stop = {},
                std::chrono::milliseconds limit = 10s) {
    const auto start = Clock::now();
    auto result = runTask(client.performTransaction(std::move(request), std::move(stop)), limit);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (!result) {
        ADD_FAILURE() << "the transaction did not end within " << limit.count() << " ms";
        return {ModbusTCPResult{ModbusTCPResult::Cancelled{}}, elapsed};
    }
    return {std::move(*result), elapsed};
}

ModbusTCPRequest requestTo(std::uint16_t port, Bytes pdu = readRegisters,
                           std::string host = "127.0.0.1") {
    return ModbusTCPRequest{ModbusTCPEndpoint{std::move(host), port, unit}, std::move(pdu)};
}

ModbusTCPResult connectionFailed(std::string text) {
    return {ModbusTCPResult::ConnectionFailed{std::move(text)}};
}
ModbusTCPResult invalidResponse(std::string text) {
    return {ModbusTCPResult::InvalidResponse{std::move(text)}};
}
const ModbusTCPResult timedOut{ModbusTCPResult::Timeout{}};

// A time-out the transaction must end well before. Outcomes that must come
// "at once" (a refusal, a reset, a stop) are checked against it, not against
// a few hundred milliseconds: a loaded two-core machine can hold the event
// loop up for seconds, but it never turns an outcome into a time-out.
constexpr std::chrono::seconds farDeadline{20};
constexpr double farDeadlineSeconds = 20.0;
// The longest a test waits for a transaction that must end before farDeadline.
constexpr std::chrono::seconds pastFarDeadline = farDeadline * 2;
const ModbusTCPResult cancelled{ModbusTCPResult::Cancelled{}};
const std::string closedEarly = "Connection closed before the complete response was received.";

// The header of a reply to `request` with the given length field, nothing else.
FakeModbusServer::Responder headerWithLength(std::uint16_t length) {
    return [length](const Bytes& request) {
        Bytes frame = FakeModbusServer::replyTo(request, {});
        frame.resize(6);
        frame[4] = static_cast<std::uint8_t>(length >> 8);
        frame[5] = static_cast<std::uint8_t>(length & 0xFF);
        return frame;
    };
}

FakeModbusServer::Responder replyBytes(Bytes pdu, std::size_t from = 0,
                                       std::size_t count = SIZE_MAX) {
    return [pdu = std::move(pdu), from, count](const Bytes& request) {
        const Bytes frame = FakeModbusServer::replyTo(request, pdu);
        const std::size_t end =
            count == SIZE_MAX ? frame.size() : std::min(frame.size(), from + count);
        return Bytes(frame.begin() + static_cast<long>(from),
                     frame.begin() + static_cast<long>(end));
    };
}

// Edits a correct reply frame before it is sent.
FakeModbusServer::Responder alteredReply(Bytes pdu, std::function<void(Bytes&)> alter) {
    return [pdu = std::move(pdu), alter = std::move(alter)](const Bytes& request) {
        Bytes frame = FakeModbusServer::replyTo(request, pdu);
        alter(frame);
        return frame;
    };
}

// What a row expects of the result: the whole value, or (for answers that
// carry a frame) the case and the PDU.
struct Expectation {
    std::optional<ModbusTCPResult> exactly;
    Bytes successPDU;
    std::optional<std::uint8_t> exceptionCode;
};

struct ScriptedCase {
    const char* name;
    std::function<Script()> script;
    Expectation expected;
    std::chrono::milliseconds responseTimeout = farDeadline;
    // The result must arrive within [atLeast, atMost] of the call: never
    // before a time-out, and before the deadline it must beat. A time-out's
    // own row allows it seconds of lateness on a loaded machine.
    std::chrono::milliseconds atLeast = 0ms;
    std::chrono::milliseconds atMost = farDeadline;
    Bytes pdu = readRegisters;
};

// The latest a row's time-out may end the transaction: late by seconds on a
// loaded machine, yet far short of what a time-out of the wrong unit would take.
constexpr std::chrono::milliseconds lateTimeout = 5s;

Expectation success(Bytes pdu) {
    return {std::nullopt, std::move(pdu), std::nullopt};
}
Expectation exception(std::uint8_t code) {
    return {std::nullopt, {}, code};
}
Expectation exactly(ModbusTCPResult result) {
    return {std::move(result), {}, std::nullopt};
}

const Bytes longestAnswer = [] {
    Bytes pdu(253, 0x5A);
    pdu[0] = 0x03;
    return pdu;
}();

const ScriptedCase scriptedCases[] = {
    {"answer", [] { return Script().receiveRequest().reply(registersAnswer); },
     success(registersAnswer)},
    {"answerThenCloseAtOnce",
     [] { return Script().receiveRequest().reply(registersAnswer).close(); },
     success(registersAnswer)},
    {"trickledByteByByte",
     [] { return Script().receiveRequest().trickle(replyBytes(registersAnswer), 15ms); },
     success(registersAnswer), farDeadline, 100ms},
    // One deadline over the whole exchange: a trickle that outlasts it times
    // out even though every single byte arrives well within the time-out.
    {"trickleOutlastingTheDeadline",
     [] { return Script().receiveRequest().trickle(replyBytes(registersAnswer), 80ms); },
     exactly(timedOut), 400ms, 380ms, lateTimeout},
    // Header at 2/3 of the time-out, body at 4/3: the deadline ends it, not a per-read limit.
    {"headerLateBodyTooLate",
     [] {
         return Script()
             .receiveRequest()
             .pause(300ms)
             .sendComputed(replyBytes(registersAnswer, 0, 6))
             .pause(300ms)
             .sendComputed(replyBytes(registersAnswer, 6));
     },
     exactly(timedOut), 450ms, 430ms, lateTimeout},
    {"silenceAfterAccept", [] { return Script(); }, exactly(timedOut), 300ms, 280ms, lateTimeout},
    // The time-out counts from before the send, not from when the request arrived.
    {"silenceAfterRequest", [] { return Script().receiveRequest(); }, exactly(timedOut), 300ms,
     280ms, lateTimeout},
    {"headerThenClose",
     [] {
         return Script().receiveRequest().sendComputed(replyBytes(registersAnswer, 0, 6)).close();
     },
     exactly(connectionFailed(closedEarly))},
    {"partOfBodyThenClose",
     [] {
         return Script().receiveRequest().sendComputed(replyBytes(registersAnswer, 0, 9)).close();
     },
     exactly(connectionFailed(closedEarly))},
    {"partOfHeaderThenClose",
     [] {
         return Script().receiveRequest().sendComputed(replyBytes(registersAnswer, 0, 3)).close();
     },
     exactly(connectionFailed(closedEarly))},
    {"partOfBodyThenReset",
     [] {
         return Script()
             .receiveRequest()
             .sendComputed(replyBytes(registersAnswer, 0, 9))
             .pause(50ms)
             .reset();
     },
     exactly(connectionFailed(closedEarly))},
    {"closeWithoutAnswer", [] { return Script().receiveRequest().close(); },
     exactly(connectionFailed(closedEarly))},
    {"lengthField0", [] { return Script().receiveRequest().sendComputed(headerWithLength(0)); },
     exactly(invalidResponse("Invalid MBAP Length field: 0"))},
    {"lengthField1", [] { return Script().receiveRequest().sendComputed(headerWithLength(1)); },
     exactly(invalidResponse("Invalid MBAP Length field: 1"))},
    {"lengthField255", [] { return Script().receiveRequest().sendComputed(headerWithLength(255)); },
     exactly(invalidResponse("Invalid MBAP Length field: 255"))},
    {"lengthField65535",
     [] { return Script().receiveRequest().sendComputed(headerWithLength(65535)); },
     exactly(invalidResponse("Invalid MBAP Length field: 65535"))},
    {"lengthField2", [] { return Script().receiveRequest().reply({0x03}); }, success({0x03})},
    {"lengthField254", [] { return Script().receiveRequest().reply(longestAnswer); },
     success(longestAnswer)},
    {"wrongTransactionIdentifier",
     [] {
         return Script().receiveRequest().sendComputed(
             alteredReply(registersAnswer, [](Bytes& f) { f[1] ^= 0x01; }));
     },
     exactly(invalidResponse("Invalid Modbus TCP response: transactionIdentifierMismatch"))},
    {"wrongProtocolIdentifier",
     [] {
         return Script().receiveRequest().sendComputed(
             alteredReply(registersAnswer, [](Bytes& f) { f[3] = 0x01; }));
     },
     exactly(invalidResponse("Invalid Modbus TCP response: invalidProtocolIdentifier"))},
    {"wrongUnitIdentifier",
     [] {
         return Script().receiveRequest().sendComputed(
             alteredReply(registersAnswer, [](Bytes& f) { f[6] = unit + 1; }));
     },
     exactly(invalidResponse("Invalid Modbus TCP response: unitIdentifierMismatch"))},
    {"wrongFunctionCode",
     [] {
         return Script().receiveRequest().reply({0x04, 0x02, 0x00, 0x01});
     },
     exactly(invalidResponse("Invalid Modbus TCP response: functionCodeMismatch"))},
    {"exceptionAnswer",
     [] {
         return Script().receiveRequest().reply({0x83, 0x02});
     },
     exception(2)},
    {"exceptionWithExtraByte",
     [] {
         return Script().receiveRequest().reply({0x83, 0x02, 0x00});
     },
     exactly(invalidResponse("Invalid Modbus TCP response: malformedExceptionResponse"))},
    {"trailingBytesInTheSameWrite",
     [] {
         return Script().receiveRequest().sendComputed([](const Bytes& request) {
             Bytes bytes = FakeModbusServer::replyTo(request, registersAnswer);
             bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
             return bytes;
         });
     },
     success(registersAnswer)},
    {"trailingBytesLater",
     [] {
         return Script().receiveRequest().reply(registersAnswer).send({0x00, 0x01, 0x00, 0x00});
     },
     success(registersAnswer)},
};

void PrintTo(const ScriptedCase& c, std::ostream* os) {
    *os << c.name;
}

class ModbusTCPClientScripted : public testing::TestWithParam<ScriptedCase> {};

TEST_P(ModbusTCPClientScripted, EndsAsExpected) {
    const ScriptedCase& c = GetParam();
    FakeModbusServer server;
    server.setDefaultScript(c.script());
    ModbusTCPClient client(
        {farDeadlineSeconds, std::chrono::duration<double>(c.responseTimeout).count()});

    const Outcome outcome = perform(client, requestTo(server.port(), c.pdu), {}, pastFarDeadline);

    SCOPED_TRACE(describe(outcome.result));
    if (c.expected.exactly) {
        EXPECT_EQ(outcome.result, *c.expected.exactly);
    } else if (c.expected.exceptionCode) {
        const auto* exception = outcome.result.get<ModbusTCPResult::Exception>();
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->code, *c.expected.exceptionCode);
        EXPECT_TRUE(exception->response.isException());
        EXPECT_EQ(exception->response.unitIdentifier, unit);
        EXPECT_EQ(exception->response.transactionIdentifier, 1);
    } else {
        const auto* success = outcome.result.get<ModbusTCPResult::Success>();
        ASSERT_NE(success, nullptr);
        EXPECT_EQ(success->response.pdu, c.expected.successPDU);
        EXPECT_EQ(success->response.transactionIdentifier, 1);
        EXPECT_EQ(success->response.unitIdentifier, unit);
        Bytes frame = FakeModbusServer::frame(1, unit, c.expected.successPDU);
        EXPECT_EQ(success->response.rawFrame, frame);
    }
    EXPECT_GE(outcome.elapsed, c.atLeast);
    EXPECT_LT(outcome.elapsed, c.atMost);

    // The server got exactly the request frame, and the client closed the connection.
    ASSERT_EQ(server.connectionCount(), 1U);
    EXPECT_TRUE(server.waitForPeerClose(0, 10s));
    const auto requests = server.connection(0).requests;
    if (!requests.empty()) {
        EXPECT_EQ(requests.front(), FakeModbusServer::frame(1, unit, c.pdu));
    }
}

INSTANTIATE_TEST_SUITE_P(Behaviours, ModbusTCPClientScripted, testing::ValuesIn(scriptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModbusTCPClient, RefusedConnectionEndsAtOnce) {
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    const Outcome outcome = perform(client, requestTo(unusedLoopbackPort()), {}, pastFarDeadline);
    EXPECT_EQ(outcome.result, connectionFailed("Connection refused")) << describe(outcome.result);
    EXPECT_LT(outcome.elapsed, farDeadline);
}

// A reset right after accepting reaches the client while it sends or reads;
// either way it is a connection failure at once, never a time-out.
TEST(ModbusTCPClient, ResetRightAfterAcceptFailsAtOnce) {
    FakeModbusServer server;
    server.setDefaultScript(Script().reset());
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    for (int i = 0; i < 5; ++i) {
        const Outcome outcome = perform(client, requestTo(server.port()), {}, pastFarDeadline);
        EXPECT_TRUE(outcome.result.is<ModbusTCPResult::ConnectionFailed>())
            << describe(outcome.result);
        EXPECT_LT(outcome.elapsed, farDeadline);
    }
}

// A close that is already there when the client learns it is connected is
// noticed before the request is written; the read must still find it.
TEST(ModbusTCPClient, CloseBeforeTheRequestIsWrittenFailsAtOnce) {
    FakeModbusServer server;
    server.setDefaultScript(Script().close());
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    for (int i = 0; i < 3; ++i) {
        auto task = client.performTransaction(requestTo(server.port()));
        // Let the server accept and close before the event loop runs again.
        std::this_thread::sleep_for(50ms);
        const auto start = Clock::now();
        const auto result = runTask(std::move(task), pastFarDeadline);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, connectionFailed(closedEarly)) << describe(*result);
        EXPECT_LT(Clock::now() - start, farDeadline);
    }
}

// How many IPv4 sockets of this host are still trying to connect to the port
// (state SYN_SENT in /proc/net/tcp): an abandoned attempt must not linger.
int connectionAttemptsTo(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // column titles
    int attempts = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = remote.find(':');
        if (colon != std::string::npos && state == "02" &&
            std::stoul(remote.substr(colon + 1), nullptr, 16) == port) {
            ++attempts;
        }
    }
    return attempts;
}

// The attempts once an abandoned one is closed: the kernel's table may lag a
// moment behind the close (and a filler's retransmitted SYN may move it), so
// look again for a short while before concluding that one lingers.
int settledAttemptsTo(std::uint16_t port, int expected) {
    int attempts = connectionAttemptsTo(port);
    for (const auto deadline = Clock::now() + 1s; attempts > expected && Clock::now() < deadline;
         attempts = connectionAttemptsTo(port)) {
        std::this_thread::sleep_for(10ms);
    }
    return attempts;
}

TEST(ModbusTCPClient, ConnectionThatNeverCompletesTimesOut) {
    FullBacklogListener listener;
    if (!listener.stalled()) {
        GTEST_SKIP() << "could not fill the listener's accept queue";
    }
    const int fillerAttempts = connectionAttemptsTo(listener.port());
    // The connection time-out ends it, not the response time-out after it.
    ModbusTCPClient client({0.3, farDeadlineSeconds});
    const Outcome outcome = perform(client, requestTo(listener.port()), {}, pastFarDeadline);
    EXPECT_EQ(outcome.result, timedOut) << describe(outcome.result);
    EXPECT_GE(outcome.elapsed, 280ms);
    EXPECT_LT(outcome.elapsed, lateTimeout);
    EXPECT_LE(settledAttemptsTo(listener.port(), fillerAttempts), fillerAttempts);
}

TEST(ModbusTCPClient, HostNameIsResolved) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest().reply(registersAnswer));
    ModbusTCPClient client;
    const Outcome outcome = perform(client, requestTo(server.port(), readRegisters, "localhost"));
    EXPECT_TRUE(outcome.result.is<ModbusTCPResult::Success>()) << describe(outcome.result);
}

TEST(ModbusTCPClient, IPv6AddressLiteralConnects) {
    FakeModbusServer server(FakeModbusServer::Family::ipv6);
    server.setDefaultScript(Script().receiveRequest().reply(registersAnswer));
    ModbusTCPClient client;
    const Outcome outcome = perform(client, requestTo(server.port(), readRegisters, "::1"));
    ASSERT_TRUE(outcome.result.is<ModbusTCPResult::Success>()) << describe(outcome.result);
    EXPECT_EQ(outcome.result.get<ModbusTCPResult::Success>()->response.pdu, registersAnswer);
    EXPECT_TRUE(server.waitForPeerClose(0, 10s));
}

// Qt does not retry a name that does not resolve: the transaction ends with
// the lookup's answer, not at the connection time-out (".invalid" never
// resolves).
TEST(ModbusTCPClient, UnknownHostFailsWithoutWaitingForTheTimeout) {
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    const Outcome outcome =
        perform(client, requestTo(502, readRegisters, "no-such-host.invalid"), {}, pastFarDeadline);
    if (outcome.result == timedOut) {
        GTEST_SKIP() << "the name service did not answer within the connection time-out";
    }
    EXPECT_EQ(outcome.result, connectionFailed("Host not found")) << describe(outcome.result);
    EXPECT_LT(outcome.elapsed, farDeadline);
}

TEST(ModbusTCPClient, RefusesUnusableEndpointsWithoutConnecting) {
    FakeModbusServer server;
    ModbusTCPClient client;
    EXPECT_EQ(perform(client, requestTo(server.port(), readRegisters, "")).result,
              connectionFailed("Invalid TCP endpoint."));
    EXPECT_EQ(perform(client, requestTo(0)).result, connectionFailed("Invalid TCP endpoint."));
    EXPECT_EQ(perform(client, requestTo(server.port(), {})).result,
              invalidResponse("Unable to encode request: invalidRequestPDU"));
    EXPECT_EQ(perform(client, requestTo(server.port(), Bytes(254, 0x10))).result,
              invalidResponse("Unable to encode request: invalidRequestPDU"));
    EXPECT_EQ(server.connectionCount(), 0U);
}

// The transaction identifiers as the server sees them.
std::vector<std::uint16_t> identifiersSeen(const FakeModbusServer& server) {
    std::vector<std::uint16_t> identifiers;
    for (std::size_t i = 0; i < server.connectionCount(); ++i) {
        for (const Bytes& request : server.connection(i).requests) {
            identifiers.push_back(static_cast<std::uint16_t>((request[0] << 8) | request[1]));
        }
    }
    return identifiers;
}

TEST(ModbusTCPClient, CounterStartsAtOneAndAdvancesOnEveryCall) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest().reply(registersAnswer));
    ModbusTCPClient client;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            perform(client, requestTo(server.port())).result.is<ModbusTCPResult::Success>());
    }
    // An encode failure and an unusable endpoint use up identifiers 4 and 5.
    perform(client, requestTo(server.port(), {}));
    perform(client, requestTo(server.port(), readRegisters, ""));
    const Outcome sixth = perform(client, requestTo(server.port()));
    ASSERT_TRUE(sixth.result.is<ModbusTCPResult::Success>()) << describe(sixth.result);
    EXPECT_EQ(sixth.result.get<ModbusTCPResult::Success>()->response.transactionIdentifier, 6);
    EXPECT_EQ(identifiersSeen(server), (std::vector<std::uint16_t>{1, 2, 3, 6}));
}

TEST(ModbusTCPClient, CounterWrapsFrom65535ToZero) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest().reply(registersAnswer));
    ModbusTCPClient client({}, 65534);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            perform(client, requestTo(server.port())).result.is<ModbusTCPResult::Success>());
    }
    EXPECT_EQ(identifiersSeen(server), (std::vector<std::uint16_t>{65535, 0, 1}));
    EXPECT_EQ(client.lastTransactionIdentifier(), 1);
}

TEST(ModbusTCPClient, StopRequestedBeforeTheCall) {
    FakeModbusServer server;
    ModbusTCPClient client;
    std::stop_source stop;
    stop.request_stop();
    const Outcome outcome = perform(client, requestTo(server.port()), stop.get_token());
    EXPECT_EQ(outcome.result, cancelled);
    EXPECT_EQ(server.connectionCount(), 0U);
    EXPECT_EQ(client.lastTransactionIdentifier(), 1);
}

TEST(ModbusTCPClient, StopWhileConnecting) {
    FullBacklogListener listener;
    if (!listener.stalled()) {
        GTEST_SKIP() << "could not fill the listener's accept queue";
    }
    const int fillerAttempts = connectionAttemptsTo(listener.port());
    // The connection never completes: only the stop, or the connection
    // time-out, can end the attempt.
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    std::stop_source stop;
    int attemptsWhileConnecting = 0;
    QTimer::singleShot(100ms, [&] {
        attemptsWhileConnecting = connectionAttemptsTo(listener.port());
        stop.request_stop();
    });
    const Outcome outcome =
        perform(client, requestTo(listener.port()), stop.get_token(), pastFarDeadline);
    EXPECT_EQ(outcome.result, cancelled) << describe(outcome.result);
    EXPECT_LT(outcome.elapsed, farDeadline)
        << "the stop is honoured before the connection deadline";
    EXPECT_EQ(attemptsWhileConnecting, fillerAttempts + 1);
    EXPECT_LE(settledAttemptsTo(listener.port(), fillerAttempts), fillerAttempts);
}

// The connection completes while the main thread sleeps; the stop requested
// at the first turn of the event loop then reaches the client after it has
// learnt it is connected but before it writes. Nothing may be sent.
TEST(ModbusTCPClient, StopBeforeTheRequestIsWrittenSendsNothing) {
    for (int i = 0; i < 3; ++i) {
        FakeModbusServer server;
        server.setDefaultScript(Script().receiveRequest());
        ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
        std::stop_source stop;
        QTimer::singleShot(0, [&stop] { stop.request_stop(); });
        auto task = client.performTransaction(requestTo(server.port()), stop.get_token());
        std::this_thread::sleep_for(30ms);
        const auto result = runTask(std::move(task), pastFarDeadline);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, cancelled) << describe(*result);
        EXPECT_TRUE(server.waitForPeerClose(0, 10s));
        EXPECT_TRUE(server.connection(0).received.empty());
    }
}

TEST(ModbusTCPClient, StopWhileWaitingClosesTheConnection) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest());
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    std::stop_source stop;
    QTimer::singleShot(100ms, [&stop] { stop.request_stop(); });
    const Outcome outcome =
        perform(client, requestTo(server.port()), stop.get_token(), pastFarDeadline);
    EXPECT_EQ(outcome.result, cancelled) << describe(outcome.result);
    EXPECT_LT(outcome.elapsed, farDeadline) << "the stop is honoured before the response deadline";
    EXPECT_TRUE(server.waitForPeerClose(0, 10s));
}

TEST(ModbusTCPClient, StopFromAnotherThreadWhileWaiting) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest());
    ModbusTCPClient client({farDeadlineSeconds, farDeadlineSeconds});
    std::stop_source stop;
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const Outcome outcome =
        perform(client, requestTo(server.port()), stop.get_token(), pastFarDeadline);
    EXPECT_EQ(outcome.result, cancelled) << describe(outcome.result);
    EXPECT_LT(outcome.elapsed, farDeadline) << "the stop is honoured before the response deadline";
    EXPECT_TRUE(server.waitForPeerClose(0, 10s));
}

// The response time-out expires first and the stop is requested before the
// transaction resumes: a stop at about the time-out is still a cancellation.
// (The main thread sleeps past both deadlines, so the time-out's timer and
// then the stop's run in one turn of the event loop.)
TEST(ModbusTCPClient, StopJustAfterTheTimeoutIsACancellation) {
    FakeModbusServer server;
    server.setDefaultScript(Script().receiveRequest());
    ModbusTCPClient client({1.0, 0.1});
    std::stop_source stop;
    QTimer::singleShot(50ms, Qt::PreciseTimer, [&stop] {
        std::this_thread::sleep_for(100ms);
        QTimer::singleShot(1ms, Qt::PreciseTimer, [&stop] { stop.request_stop(); });
        std::this_thread::sleep_for(5ms);
    });
    const Outcome outcome = perform(client, requestTo(server.port()), stop.get_token());
    EXPECT_EQ(outcome.result, cancelled) << describe(outcome.result);
    EXPECT_TRUE(server.waitForPeerClose(0, 10s));
}

// The task owns what it uses: it finishes correctly after its client is gone,
// and a dropped task still ends and closes its connection.
TEST(ModbusTCPClient, TaskOutlivesClientAndCaller) {
    FakeModbusServer server;
    server.addConnectionScript(Script().receiveRequest().pause(100ms).reply(registersAnswer));
    server.addConnectionScript(Script().receiveRequest());

    QCoro::Task<ModbusTCPResult> task;
    {
        ModbusTCPClient client;
        task = client.performTransaction(requestTo(server.port()));
    }
    const auto result = runTask(std::move(task), 5s);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->is<ModbusTCPResult::Success>()) << describe(*result);

    {
        ModbusTCPClient client({1.0, 0.2});
        auto dropped = client.performTransaction(requestTo(server.port()));
    }
    // Spin the event loop until the dropped transaction has timed out and closed.
    const auto until = Clock::now() + 10s;
    while (!server.connection(1).peerClosedAt && Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(server.connection(1).peerClosedAt.has_value());
}

// Transactions to different servers overlap on the one client.
TEST(ModbusTCPClient, OverlappingTransactionsGetDistinctIdentifiers) {
    FakeModbusServer slow;
    FakeModbusServer fast;
    slow.setDefaultScript(Script().receiveRequest().pause(200ms).reply(registersAnswer));
    fast.setDefaultScript(Script().receiveRequest().reply(registersAnswer));
    ModbusTCPClient client;
    auto first = client.performTransaction(requestTo(slow.port()));
    const Outcome second = perform(client, requestTo(fast.port()));
    const auto firstResult = runTask(std::move(first), 5s);
    ASSERT_TRUE(firstResult.has_value());
    ASSERT_TRUE(firstResult->is<ModbusTCPResult::Success>()) << describe(*firstResult);
    ASSERT_TRUE(second.result.is<ModbusTCPResult::Success>()) << describe(second.result);
    EXPECT_EQ(firstResult->get<ModbusTCPResult::Success>()->response.transactionIdentifier, 1);
    EXPECT_EQ(second.result.get<ModbusTCPResult::Success>()->response.transactionIdentifier, 2);
}

} // namespace

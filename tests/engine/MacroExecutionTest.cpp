// Macros through the execution manager against the scripted server: the
// checks of the whole Macro with nothing sent, the order of the steps as the
// server sees them, the delays measured at the server, the first failing step
// ending the run, another execution taking the Device during a delay, and
// stops during long delays.
#include "engine/MacroExecution.h"
#include "EngineStore.h"
#include "EngineTestSupport.h"
#include "engine/ExecutionManager.h"
#include "engine/RequestSnapshotBuilder.h"
#include "support/DeviceIdentificationFakeServer.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelRequest;
using Clock = std::chrono::steady_clock;
using Server = DeviceIdentificationFakeServer;
using R = RequestExecutionResult;

namespace {

// Truncates toward zero and goes negative when `to` is earlier than `from`, so the `EXPECT_GE(...,
// 0)` checks below also catch events stamped out of order.
std::int64_t millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// `at` is stamped when the reader coroutine takes the event off the stream, not when the manager
// emits it, so it also includes the event loop's delay in resuming the reader.
struct TimedEvent {
    ExecutionEvent event;
    Clock::time_point at;
};

// Reads a stream to its end, noting when each event arrived; `onEvent` may act
// on an event the moment it is read.
struct TimedReader {
    std::vector<TimedEvent> events;
    // Set only once `next()` yields an empty optional, which is when the stream has closed;
    // `endedAt` is stamped at the same moment.
    bool ended = false;
    Clock::time_point endedAt;
    // Called after the event has been recorded. This lets a test start another execution or
    // schedule a cancel while the Macro sits between two steps.
    std::function<void(const ExecutionEvent&)> onEvent;

    // Used as the failure message of the expectations, one event per indented line.
    std::string describeAll() const {
        std::string text;
        for (const auto& timed : events) {
            text += "\n  " + describe(timed.event);
        }
        return text;
    }
    // Drops the timestamps so the stream can be compared with vectors built from `ExecutionEvent`
    // factories.
    std::vector<ExecutionEvent> plain() const {
        std::vector<ExecutionEvent> list;
        for (const auto& timed : events) {
            list.push_back(timed.event);
        }
        return list;
    }
};

// The returned Task is discarded, so the coroutine runs on its own. Stream and reader are passed
// by value into the lambda's parameters, so both live in the coroutine frame rather than in
// `readTimed`'s. The shared_ptr keeps the reader alive for both the coroutine and the test.
std::shared_ptr<TimedReader> readTimed(ExecutionEventStream stream,
                                       std::function<void(const ExecutionEvent&)> onEvent = {}) {
    auto reader = std::make_shared<TimedReader>();
    reader->onEvent = std::move(onEvent);
    [](ExecutionEventStream stream, std::shared_ptr<TimedReader> reader) -> QCoro::Task<> {
        while (auto event = co_await stream.next()) {
            reader->events.push_back({*event, Clock::now()});
            if (reader->onEvent) {
                reader->onEvent(*event);
            }
        }
        reader->ended = true;
        reader->endedAt = Clock::now();
    }(std::move(stream), reader);
    return reader;
}

class MacroExecutionTest : public ::testing::Test {
public:
    // A response time-out of 0.3 s suits most tests; tests that need another calls `makeManager`
    // again, which destroys the manager built here.
    void SetUp() override { makeManager(0.3); }

    // The busy predicate reads `waitOnBusy` through `this` each time it is called. Each manager
    // also gets its own fresh reservation manager, so no reservation outlives a replaced manager.
    void makeManager(double responseTimeout) {
        manager = std::make_unique<ExecutionManager>(
            [this] { return waitOnBusy; }, std::make_shared<DeviceReservationManager>(),
            std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{1.0, responseTimeout}));
    }

    // An enabled Write Single Register Request named `name` writing `address`.
    DBModelRequest* writeRequest(const QString& name, std::uint16_t address) {
        // The written value is `0x0100 + address`, e.g. address 0x20 writes 0x0120, so every
        // Request writes a value of its own and the server log identifies steps by address.
        auto* request = store.request(device, writeFunction, [&](DBModelRequest& r) {
            r.setName(name);
            r.setModBusRegisterAddress(address);
            r.setModBusRegisterValue(0x0100 + address);
        });
        return request;
    }

    DBModelMacro* macro(bool enabled = true) {
        return store.context().create<DBModelMacro>(QStringLiteral("Macro"), QStringLiteral("M"),
                                                    QString(), enabled);
    }

    // `sequence` orders the steps; `delay` is in milliseconds and is waited after the step it
    // belongs to, as the delay test measures.
    DBModelMacroRequest* step(DBModelMacro* owner, DBModelRequest* request, std::int64_t delay,
                              std::int64_t sequence) {
        return store.context().create<DBModelMacroRequest>(owner, request, delay, sequence);
    }

    std::shared_ptr<TimedReader> start(const DBModelMacro& owner,
                                       std::function<void(const ExecutionEvent&)> onEvent = {}) {
        // Kept in the fixture so that callbacks, `cancelExecution` and `detachExecution` act on
        // the most recently started execution.
        executionID = manager->startMacro(owner);
        auto stream = manager->eventStream(executionID);
        EXPECT_TRUE(stream.has_value());
        return readTimed(std::move(*stream), std::move(onEvent));
    }

    // Spins the event loop until the reader sees the end of the stream or `limit` passes, then
    // detaches the finished execution.
    std::shared_ptr<TimedReader> runToEnd(const DBModelMacro& owner,
                                          std::function<void(const ExecutionEvent&)> onEvent = {},
                                          std::chrono::milliseconds limit = 10s) {
        auto reader = start(owner, std::move(onEvent));
        EXPECT_TRUE(spinUntil([&] { return reader->ended; }, limit)) << reader->describeAll();
        manager->detachExecution(executionID);
        return reader;
    }

    // The stream of a Macro whose steps all succeeded: started, a pair per step,
    // completed(success).
    static std::vector<ExecutionEvent> successfulRun(const std::vector<DBModelRequest*>& order) {
        // For order {a, b} this gives six events, 2n + 2 in general: started, requestStarted(a),
        // requestCompleted(a), requestStarted(b), requestCompleted(b), completed(success).
        std::vector<ExecutionEvent> events{ExecutionEvent::started()};
        for (const DBModelRequest* request : order) {
            events.push_back(ExecutionEvent::requestStarted(request->requestID()));
            events.push_back(
                ExecutionEvent::requestCompleted(request->requestID(), R::success({})));
        }
        events.push_back(ExecutionEvent::completed(ExecutionResult::success()));
        return events;
    }

    // The events with the parsed responses of successful steps left out, to
    // compare against successfulRun.
    static std::vector<ExecutionEvent> withoutResponses(std::vector<ExecutionEvent> events) {
        // Only Success results are blanked; failures such as `modbusException(2)` or
        // `deviceBusy()` are still compared in full.
        for (auto& event : events) {
            if (auto* completed = std::get_if<ExecutionEvent::RequestCompleted>(&event.value)) {
                if (completed->result.is<R::Success>()) {
                    completed->result = R::success({});
                }
            }
        }
        return events;
    }

    // Default member initializers run in declaration order, so `store` and `server` must stay
    // declared above `device`, which needs both the store and `server.port()`.
    EngineStore store;
    Server server;
    bool waitOnBusy = false;
    std::unique_ptr<ExecutionManager> manager;
    QUuid executionID;
    DBSchemaV1::DBModelDevice* device = store.device(server.port());
    // Function codes 6 (Write Single Register) and 3 (Read Holding Registers).
    DBSchemaV1::DBModelFunction* writeFunction = store.function(6);
    DBSchemaV1::DBModelFunction* readFunction = store.function(3);
};

// `name` becomes the gtest parameter name, so it may only hold letters, digits and underscores.
struct ValidationCase {
    const char* name;
    // Builds the Macro; returns the sentence expected.
    std::function<std::string(MacroExecutionTest&, DBModelMacro*&)> build;
};

class MacroValidationTest : public MacroExecutionTest,
                            public ::testing::WithParamInterface<ValidationCase> {};

// A Macro of one Write Single Register step whose Function's type is `type`:
// anything but exactly "Write" refuses it.
std::string stepOfRequestType(MacroExecutionTest& test, DBModelMacro*& m, const QString& type) {
    // A separate code-6 Function is made here so that changing its type leaves `writeFunction`,
    // shared by every other Request, untouched.
    m = test.macro();
    auto* function = test.store.function(6);
    function->setRequestType(type);
    auto* request = test.writeRequest("Typed", 1);
    request->setFunction(function);
    test.step(m, request, 0, 0);
    return std::string("Request 'Typed' is not a Write Request.");
}

// Each case shows which check wins when several apply. The Macro's own enabled state comes before
// its steps, and steps are checked in sequence order. Within one step, a negative delay is
// reported before a disabled Request.
const ValidationCase validationCases[] = {
    {"DisabledWithoutSteps",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro(false);
         return std::string("The Macro is disabled.");
     }},
    {"DisabledWithSteps",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro(false);
         test.step(m, test.writeRequest("First", 1), 0, 0);
         return std::string("The Macro is disabled.");
     }},
    {"NoSteps",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         return std::string("The Macro contains no Requests.");
     }},
    {"SecondStepWithoutFunctionThirdDisabled",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         // Only the first offending step in sequence is named: 'Second' lacks a Function, and the
         // disabled 'Third' is never reported.
         m = test.macro();
         test.step(m, test.writeRequest("First", 1), 0, 0);
         auto* second = test.writeRequest("Second", 2);
         second->setFunction(nullptr);
         test.step(m, second, 0, 1);
         auto* third = test.writeRequest("Third", 3);
         third->setEnabled(false);
         test.step(m, third, 0, 2);
         return std::string("Request 'Second' has no Function assigned.");
     }},
    {"ReadRequest",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         auto* request = test.writeRequest("Reader", 1);
         request->setFunction(test.readFunction);
         request->setModBusRegisterQuantity(1);
         test.step(m, request, 0, 0);
         return std::string("Request 'Reader' is not a Write Request.");
     }},
    {"LowercaseWriteType",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         return stepOfRequestType(test, m, QStringLiteral("write"));
     }},
    {"EmptyRequestType",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         return stepOfRequestType(test, m, {});
     }},
    {"NegativeDelayBeforeDisabled",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         auto* request = test.writeRequest("Late", 1);
         request->setEnabled(false);
         test.step(m, request, -1, 0);
         return std::string("Request 'Late' has an invalid delay period.");
     }},
    {"DisabledRequest",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         auto* request = test.writeRequest("Off", 1);
         request->setEnabled(false);
         test.step(m, request, 0, 0);
         return std::string("Request 'Off' is disabled.");
     }},
    {"RequestWithoutDevice",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         auto* request = test.writeRequest("Nowhere", 1);
         request->setDevice(nullptr);
         test.step(m, request, 0, 0);
         return std::string("Request 'Nowhere': The Request has no Device assigned.");
     }},
    {"ParametersOutsideTheirLimits",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         // Code 16 with a quantity of 0 fails in the snapshot builder. The expected sentence is
         // that builder's own message behind the "Request 'Too many': " prefix, so the test
         // follows the builder's wording.
         auto* request = test.store.request(test.device, test.store.function(16), [](auto& r) {
             r.setName(QStringLiteral("Too many"));
             r.setModBusRegisterQuantity(0);
         });
         test.step(m, request, 0, 0);
         const auto built = buildRequestSnapshot(*request);
         const auto* error = std::get_if<RequestBuildError>(&built);
         EXPECT_NE(error, nullptr);
         return "Request 'Too many': " + (error != nullptr ? error->message() : std::string());
     }},
    {"LowestSequenceIsCheckedFirstWhateverTheInsertionOrder",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         // Sequence 3 is checked before sequence 7 even though its step was made second, so
         // 'Earlier' is reported, not the missing Function of 'Later'.
         m = test.macro();
         auto* late = test.writeRequest("Later", 1);
         late->setFunction(nullptr);
         test.step(m, late, 0, 7);
         auto* early = test.writeRequest("Earlier", 2);
         early->setEnabled(false);
         test.step(m, early, 0, 3);
         return std::string("Request 'Earlier' is disabled.");
     }},
    {"StepWithoutRequest",
     [](MacroExecutionTest& test, DBModelMacro*& m) {
         m = test.macro();
         test.step(m, test.writeRequest("First", 1), 0, 0);
         // A step whose Request is null comes after a valid one, so the step check runs over every
         // step, not only the first.
         test.step(m, nullptr, 0, 1);
         return std::string("A step of the Macro has no Request assigned.");
     }},
};

} // namespace

// A refused Macro still emits `started` before its `completed(invalidMacro)`. The server checks
// show that validation ends the run before any connection is opened.
TEST_P(MacroValidationTest, SentenceAndNothingSent) {
    DBModelMacro* checked = nullptr;
    const std::string sentence = GetParam().build(*this, checked);
    ASSERT_NE(checked, nullptr);

    const auto reader = runToEnd(*checked);

    EXPECT_EQ(reader->plain(),
              (std::vector<ExecutionEvent>{
                  ExecutionEvent::started(),
                  ExecutionEvent::completed(ExecutionResult::invalidMacro(sentence)),
              }))
        << reader->describeAll();
    // Pending events are processed first, so a send that arrived late would still show in the
    // server's log.
    drainEvents();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(server.connectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, MacroValidationTest, ::testing::ValuesIn(validationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sequences 0, 4, 7, 7, 12, inserted as D, A, C1, B, C2, must reach the server as A, B, C1, C2, D.
// C1 comes before C2 only because its step was made first.
TEST_F(MacroExecutionTest, StepsRunInAscendingSequenceAsTheServerSeesThem) {
    auto* owner = macro();
    // Inserted out of order, with gaps and two equal numbers.
    auto* d = writeRequest("D", 0x40);
    auto* a = writeRequest("A", 0x10);
    auto* c1 = writeRequest("C1", 0x31);
    auto* b = writeRequest("B", 0x20);
    auto* c2 = writeRequest("C2", 0x32);
    step(owner, d, 0, 12);
    step(owner, a, 0, 0);
    step(owner, c1, 0, 7);
    step(owner, b, 0, 4);
    step(owner, c2, 0, 7);

    const auto first = runToEnd(*owner);
    const std::vector<std::uint16_t> firstOrder = server.writeAddresses();
    ASSERT_EQ(firstOrder.size(), 5u) << first->describeAll();
    // Equal numbers run in the order their steps were made, as the editor lists them.
    EXPECT_EQ(firstOrder, (std::vector<std::uint16_t>{0x10, 0x20, 0x31, 0x32, 0x40}));
    EXPECT_EQ(withoutResponses(first->plain()), successfulRun({a, b, c1, c2, d}))
        << first->describeAll();

    // Equal numbers keep their order from run to run.
    server.clearLog();
    runToEnd(*owner);
    EXPECT_EQ(server.writeAddresses(), firstOrder);
}

// Delays of 0, 1500 and 3000 ms give these windows: below 1000 ms between writes 1 and 2, [1500,
// 2500) between 2 and 3, and [3000, 4000) between write 3 and `completed`. The limit of 20 s
// leaves room for about 4.5 s of waits.
TEST_F(MacroExecutionTest, DelaysFollowEveryStepTheLastIncluded) {
    auto* owner = macro();
    auto* first = writeRequest("First", 1);
    auto* second = writeRequest("Second", 2);
    auto* third = writeRequest("Third", 3);
    // Delays far enough apart that a loaded machine, late by up to the
    // tolerance, still shows each delay after its own step and only once.
    constexpr std::int64_t delay = 1500;
    constexpr std::int64_t tolerance = 1000;
    step(owner, first, 0, 0);
    step(owner, second, delay, 1);
    step(owner, third, 2 * delay, 2);

    const auto reader = runToEnd(*owner, {}, 20s);

    EXPECT_EQ(withoutResponses(reader->plain()), successfulRun({first, second, third}))
        << reader->describeAll();
    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::int64_t afterFirst = millisecondsBetween(requests[0].arrival, requests[1].arrival);
    const std::int64_t afterSecond = millisecondsBetween(requests[1].arrival, requests[2].arrival);
    // There is no request after the third, so the end of its delay is measured by when the reader
    // took the final `completed` event.
    const std::int64_t afterThird =
        millisecondsBetween(requests[2].arrival, reader->events.back().at);
    EXPECT_LT(afterFirst, tolerance);
    EXPECT_GE(afterSecond, delay);
    EXPECT_LT(afterSecond, delay + tolerance);
    // completed comes only after the last step's delay.
    EXPECT_GE(afterThird, 2 * delay);
    EXPECT_LT(afterThird, 2 * delay + tolerance);
}

TEST_F(MacroExecutionTest, FirstFailingStepEndsTheMacro) {
    auto* owner = macro();
    auto* first = writeRequest("First", 1);
    auto* failing = writeRequest("Failing", 2);
    auto* never = writeRequest("Never", 3);
    step(owner, first, 0, 0);
    step(owner, failing, 50, 1);
    step(owner, never, 0, 2);
    // Address 2 is answered with Modbus exception 2, so the second step fails and its 50 ms delay
    // and the third step never run.
    server.scriptWrite(2, Server::Exception{0x02});

    const auto reader = runToEnd(*owner);

    auto expected = successfulRun({first});
    // Removes the `completed(success)` that `successfulRun` appends, leaving started plus the
    // first step's pair.
    expected.pop_back();
    expected.push_back(ExecutionEvent::requestStarted(failing->requestID()));
    expected.push_back(
        ExecutionEvent::requestCompleted(failing->requestID(), R::modbusException(2)));
    expected.push_back(ExecutionEvent::completed(
        ExecutionResult::requestFailed(failing->requestID(), R::modbusException(2))));
    EXPECT_EQ(withoutResponses(reader->plain()), expected) << reader->describeAll();
    drainEvents();
    EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1, 2}));
}

// During the delay after the first step another execution takes the Device
// and holds it (its write is never answered) until its 800 ms time-out.
class MacroBusyDeviceTest : public MacroExecutionTest,
                            public ::testing::WithParamInterface<bool> {};

// The 0.8 s response time-out is how long the blocker, whose write is never answered, holds the
// Device. The blocker starts when the first step completes, inside that step's 300 ms delay.
TEST_P(MacroBusyDeviceTest, AnotherExecutionTakesTheDeviceDuringADelay) {
    makeManager(0.8);
    waitOnBusy = GetParam();
    auto* owner = macro();
    auto* first = writeRequest("First", 1);
    auto* second = writeRequest("Second", 2);
    auto* blocker = writeRequest("Blocker", 9);
    server.scriptWrite(9, Server::Silence{});
    step(owner, first, 300, 0);
    step(owner, second, 0, 1);

    QUuid blockerID;
    const auto reader = start(*owner, [&](const ExecutionEvent& event) {
        if (const auto* completed = event.get<ExecutionEvent::RequestCompleted>();
            completed != nullptr && completed->requestID == first->requestID()) {
            blockerID = manager->startRequest(*blocker);
        }
    });
    // The setting counts as it was when the Macro started.
    waitOnBusy = !waitOnBusy;
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s)) << reader->describeAll();
    manager->detachExecution(executionID);
    manager->detachExecution(blockerID);

    auto expected = successfulRun({first});
    expected.pop_back();
    expected.push_back(ExecutionEvent::requestStarted(second->requestID()));
    // When waiting, the second write arrives at least 800 ms after the blocker's write, because
    // the Device is only freed at the blocker's time-out. Without waiting, the second step fails
    // at once with deviceBusy and never reaches the server.
    if (GetParam()) {
        // Waited in line until the blocker let go, then ran.
        expected.push_back(ExecutionEvent::requestCompleted(second->requestID(), R::success({})));
        expected.push_back(ExecutionEvent::completed(ExecutionResult::success()));
        EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1, 9, 2}));
        const auto& requests = server.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_GE(millisecondsBetween(requests[1].arrival, requests[2].arrival), 800);
    } else {
        expected.push_back(ExecutionEvent::requestCompleted(second->requestID(), R::deviceBusy()));
        expected.push_back(ExecutionEvent::completed(
            ExecutionResult::requestFailed(second->requestID(), R::deviceBusy())));
        EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1, 9}));
    }
    EXPECT_EQ(withoutResponses(reader->plain()), expected) << reader->describeAll();
}

INSTANTIATE_TEST_SUITE_P(Waiting, MacroBusyDeviceTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// The first step is followed by a 60 s delay; 100 ms after its completion the cancel is issued.
// The stream then ends with three events (started, requestStarted, requestCompleted) and no
// `completed`.
TEST_F(MacroExecutionTest, CancelDuringALongDelayEndsTheStreamAtOnce) {
    auto* owner = macro();
    auto* first = writeRequest("First", 1);
    step(owner, first, 60'000, 0);
    step(owner, writeRequest("Second", 2), 0, 1);

    Clock::time_point cancelledAt;
    const auto reader = start(*owner, [&](const ExecutionEvent& event) {
        if (event.is<ExecutionEvent::RequestCompleted>()) {
            QTimer::singleShot(100, [&] {
                cancelledAt = Clock::now();
                manager->cancelExecution(executionID);
            });
        }
    });
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s)) << reader->describeAll();
    // The reader must end after the cancel and well inside the 60 s delay.
    EXPECT_GE(millisecondsBetween(cancelledAt, reader->endedAt), 0);
    EXPECT_LT(millisecondsBetween(cancelledAt, reader->endedAt), 10'000)
        << "the cancel ended it, long before the 60 s delay";
    EXPECT_EQ(reader->events.size(), 3u) << reader->describeAll(); // no completed
    EXPECT_FALSE(manager->isRegistered(executionID));
    // The task has let go of its delay: nothing more is sent, the Device is free.
    QTimer::singleShot(200, [] {});
    spinUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1}));
    EXPECT_FALSE(manager->deviceReservationManager().isReserved(device->deviceID()));
}

TEST_F(MacroExecutionTest, DelayBeyondTheTimerRangeKeepsTheMacroRunning) {
    auto* owner = macro();
    // (2^32 + 500) ms does not fit 32 bits; wrapped to 32 bits it would be 500 ms, and the 1.5 s
    // wait below would see the Macro end.
    step(owner, writeRequest("First", 1), (std::int64_t{1} << 32) + 500, 0);

    const auto reader = start(*owner);
    spinUntil([] { return false; }, 1500ms);
    EXPECT_FALSE(reader->ended) << reader->describeAll();
    EXPECT_EQ(reader->events.size(), 3u) << reader->describeAll();
    EXPECT_TRUE(manager->isRegistered(executionID));
    manager->cancelExecution(executionID);
    EXPECT_TRUE(spinUntil([&] { return reader->ended; }, 10s));
}

// During the first step's 200 ms delay the third step is deleted, the second step's address is
// changed and the Macro is disabled. The run still writes 1, 2, 3, so it uses what was read at
// start.
TEST_F(MacroExecutionTest, EditsDuringARunDoNotReachIt) {
    auto* owner = macro();
    auto* first = writeRequest("First", 1);
    auto* second = writeRequest("Second", 2);
    auto* third = writeRequest("Third", 3);
    step(owner, first, 200, 0);
    step(owner, second, 0, 1);
    auto* thirdStep = step(owner, third, 0, 2);

    const auto reader = runToEnd(*owner, [&](const ExecutionEvent& event) {
        if (const auto* completed = event.get<ExecutionEvent::RequestCompleted>();
            completed != nullptr && completed->requestID == first->requestID()) {
            store.context().deleteObject(thirdStep);
            second->setModBusRegisterAddress(0x77);
            owner->setEnabled(false);
        }
    });

    EXPECT_EQ(withoutResponses(reader->plain()), successfulRun({first, second, third}))
        << reader->describeAll();
    EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1, 2, 3}));
}

// Nothing reads the stream here. The execution stays registered while it runs its 200 ms delay and
// second step, and is unregistered once it ends.
TEST_F(MacroExecutionTest, DetachedMacroRunsItsRemainingStepsUnobserved) {
    auto* owner = macro();
    step(owner, writeRequest("First", 1), 200, 0);
    step(owner, writeRequest("Second", 2), 0, 1);

    executionID = manager->startMacro(*owner);
    manager->detachExecution(executionID);
    EXPECT_TRUE(manager->isRegistered(executionID)); // still running

    EXPECT_TRUE(spinUntil([&] { return !manager->isRegistered(executionID); }, 10s));
    EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{1, 2}));
}

// A manager destroyed between the start and the task's first step: the
// stream ends with what the start sent, and no step runs.
TEST_F(MacroExecutionTest, ManagerDestroyedBeforeTheFirstStepRunsNoStep) {
    auto* owner = macro();
    step(owner, writeRequest("First", 1), 0, 0);
    const auto reader = start(*owner);

    // Destroyed right after `start` returns, before the task's first step. The reader must still
    // see the stream end, with only `started`.
    manager.reset();
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s)) << reader->describeAll();
    EXPECT_EQ(reader->plain(), std::vector<ExecutionEvent>{ExecutionEvent::started()})
        << reader->describeAll();
    spinUntil([] { return false; }, 200ms);
    EXPECT_TRUE(server.writeAddresses().empty());
    // Leaves the fixture with a live manager again, as in every other test.
    makeManager(0.3);
}

TEST_F(MacroExecutionTest, CancelDuringAStepReleasesTheDeviceAndRunsNoFurtherStep) {
    // A 5 s response time-out keeps the unanswered write pending, so it is the cancel, issued 50
    // ms after the server receives address 5, that ends the step.
    makeManager(5.0);
    auto* owner = macro();
    step(owner, writeRequest("Unanswered", 5), 0, 0);
    step(owner, writeRequest("Never", 6), 0, 1);
    server.scriptWrite(5, Server::Silence{});
    server.setOnRequest([&](const Server::ReceivedRequest&) {
        QTimer::singleShot(50, [&] { manager->cancelExecution(executionID); });
    });

    const auto reader = start(*owner);
    ASSERT_TRUE(spinUntil([&] { return reader->ended; }, 10s)) << reader->describeAll();
    // Only started and requestStarted arrive: a cancelled step emits neither requestCompleted nor
    // completed.
    EXPECT_EQ(reader->events.size(), 2u) << reader->describeAll(); // started, requestStarted
    // The reservation may be released after the stream has ended, so this polls instead of
    // checking once.
    EXPECT_TRUE(spinUntil(
        [&] { return !manager->deviceReservationManager().isReserved(device->deviceID()); }, 10s));
    spinUntil([] { return false; }, 100ms);
    EXPECT_EQ(server.writeAddresses(), (std::vector<std::uint16_t>{5}));
}

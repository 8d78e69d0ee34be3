// The runs of a Read Request on their own, without a window: started,
// followed and refreshed against the real engine and a fake server, and
// stopped as a closing window stops them. Bounds are generous for loaded
// machines.
#include "windows/ReadRequestRuns.h"

#include "engine/EngineStore.h"
#include "engine/EventLoopTask.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/ReadResultTexts.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using DBSchemaV1::DBModelRequest;
using Script = FakeModbusServer::Script;

namespace {

// The reply the fake server sends to each read; the tests expect it to come out as one register,
// value 42, at start address 0.
const FakeModbusServer::Bytes oneRegister = {0x03, 0x02, 0x00, 0x2A};

class ReadRequestRunsTest : public ::testing::Test {
protected:
    // Destroys runs first, then waits until the engine has nothing registered and no EventLoopTask
    // is running, so background work from one test cannot reach the next; the results of these
    // waits are not checked.
    ~ReadRequestRunsTest() override {
        runs.reset();
        waitUntil([this] { return harness.engine().registeredCount() == 0; });
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    // Runs of a Request with `code`, found while `present` holds.
    ReadRequestRuns& runsOf(std::uint8_t code,
                            const std::function<void(DBModelRequest&)>& configure = {}) {
        // Adds a Request for a Device on the fake server's port and the Function with `code`, and
        // passes `configure` on to adjust it; the new runs object replaces, and so destroys, any
        // made before.
        shown = harness.store.request(harness.store.device(server.port()),
                                      harness.store.function(code), configure);
        // The lookup hands back `shown` only while `present` is true, so clearing `present` makes
        // the runs see the Request as gone.
        runs = std::make_unique<ReadRequestRuns>(harness.engine(), shown->requestID(),
                                                 [this] { return present ? shown : nullptr; });
        QObject::connect(runs.get(), &ReadRequestRuns::changed, [this] { ++changes; });
        return *runs;
    }
    bool waitIdle() {
        // Waits up to ten seconds for the current run to finish and returns false on timeout,
        // which the tests turn into an ASSERT failure.
        return waitUntil([this] { return !runs->isExecuting(); }, 10s);
    }

    // Members are destroyed in reverse order: runs first, then the harness, then this server last.
    FakeModbusServer server;
    // Requests time out after three seconds, well inside the ten-second waits.
    EngineHarness harness{{.timeoutSeconds = 3.0}};
    DBModelRequest* shown = nullptr;
    bool present = true;
    std::unique_ptr<ReadRequestRuns> runs;
    // Counts every `changed` signal, so a test can check that a stopped runs object emits nothing
    // more.
    int changes = 0;
};

} // namespace

TEST_F(ReadRequestRunsTest, ARunIsStartedFollowedAndItsValuesKept) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    ReadRequestRuns& r = runsOf(3);
    r.begin();
    EXPECT_TRUE(r.isExecuting());
    EXPECT_TRUE(r.executionID().has_value());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(r.executionID().has_value());
    EXPECT_EQ(r.values().registerStartAddress, std::optional<std::uint16_t>(0));
    EXPECT_EQ(r.values().registerValues, std::optional(std::vector<std::uint16_t>{42}));
    EXPECT_FALSE(r.errorMessage().has_value());
    // valuesGeneration counts successful runs: 1 here, and 2 after the start() below.
    EXPECT_EQ(r.valuesGeneration(), 1U);
    EXPECT_GE(changes, 2) << "the start and the values are both signalled";
    EXPECT_FALSE(r.isRefreshing());

    // A second begin does nothing; start() runs again.
    r.begin();
    EXPECT_FALSE(r.isExecuting());
    r.start();
    ASSERT_TRUE(waitIdle());
    // One connection per run: one for the begin() and one for the start().
    EXPECT_EQ(server.connectionCount(), 2U);
    EXPECT_EQ(r.valuesGeneration(), 2U);
}

TEST_F(ReadRequestRunsTest, AFailureKeepsTheValuesOfTheLastSuccess) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    ReadRequestRuns& r = runsOf(3);
    r.begin();
    ASSERT_TRUE(waitIdle());
    // Closing without a reply makes the second run fail.
    server.setDefaultScript(Script().receiveRequest().close());
    r.start();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(r.errorMessage().has_value());
    EXPECT_EQ(r.values().registerValues, std::optional(std::vector<std::uint16_t>{42}));
}

TEST_F(ReadRequestRunsTest, AWriteOrDisabledRequestRunsNothing) {
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write ? "write" : "disabled");
        ReadRequestRuns& r =
            runsOf(write ? 6 : 3, [write](DBModelRequest& request) { request.setEnabled(write); });
        r.begin();
        EXPECT_FALSE(r.isExecuting());
        EXPECT_EQ(r.errorMessage(), std::optional(ReadResultTexts::notAnEnabledReadRequest));
    }
    // Gives the event loop time to open any connection before the check that none was made.
    runEventsFor(200ms);
    EXPECT_EQ(server.connectionCount(), 0U);
}

TEST_F(ReadRequestRunsTest, TheRefreshLoopFollowsTheSwitchAndTheRequestsPresence) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    ReadRequestRuns& r = runsOf(3, [](DBModelRequest& request) {
        request.setAutomaticRefreshEnabled(true);
        request.setReadRefreshIntervalSeconds(1);
    });
    r.begin();
    EXPECT_TRUE(r.isRefreshing());
    EXPECT_EQ(r.refreshIntervalSeconds(), 1);
    // A second connection shows that the loop ran again after its one-second interval.
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() >= 2; }, 10s));

    shown->setAutomaticRefreshEnabled(false);
    // requestEdited() reads the switch again from the Request, so the loop goes off and on
    // straight away, with no wait.
    r.requestEdited();
    EXPECT_FALSE(r.isRefreshing());
    shown->setAutomaticRefreshEnabled(true);
    r.requestEdited();
    EXPECT_TRUE(r.isRefreshing());

    // A Request gone counts as switched off.
    present = false;
    r.requestEdited();
    EXPECT_FALSE(r.isRefreshing());
    // The loop's task returns, and the last run's tasks with it.
    EXPECT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }, 5s));
}

TEST_F(ReadRequestRunsTest, StopEndsTheLoopAndLetsGoOfARunInProgress) {
    // The 1.5 s pause keeps the first run in progress while stop() is called.
    server.setDefaultScript(Script().receiveRequest().pause(1500ms).reply(oneRegister));
    ReadRequestRuns& r = runsOf(3, [](DBModelRequest& request) {
        request.setAutomaticRefreshEnabled(true);
        request.setReadRefreshIntervalSeconds(1);
    });
    r.begin();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() >= 1; }, 10s));
    const int before = changes;
    r.stop();
    EXPECT_TRUE(r.isStopped());
    EXPECT_FALSE(r.isExecuting());
    EXPECT_FALSE(r.executionID().has_value());
    EXPECT_FALSE(r.isRefreshing());
    // Nothing starts again: not a tick, a press, nor a new period.
    r.start();
    r.chooseRefreshInterval(1);
    EXPECT_FALSE(r.isRefreshing());
    // The loop's and the event task's tasks return, the run's once it ends.
    EXPECT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }, 10s));
    // Long enough for the paused reply to arrive; its run is detached, so it adds no connection,
    // no value and no signal.
    runEventsFor(1500ms);
    EXPECT_EQ(server.connectionCount(), 1U);
    EXPECT_FALSE(r.values().registerValues.has_value()) << "the detached run is not shown";
    EXPECT_EQ(changes, before);
}

// The results window's automatic refresh against the real engine and a
// server with a chosen answering time. Times are measured where the server
// accepts each connection; the bounds are generous for loaded machines.
#include "ResultsWindowProbe.h"

#include "engine/EventLoopTask.h"
#include "model/DBSchemaV1.h"

using namespace std::chrono_literals;
using DBSchemaV1::DBModelRequest;
using Script = FakeModbusServer::Script;
using Clock = std::chrono::steady_clock;

namespace {

const FakeModbusServer::Bytes oneRegister = {0x03, 0x02, 0x00, 0x2A};

void refreshEvery(DBModelRequest& request, std::int64_t seconds) {
    request.setAutomaticRefreshEnabled(true);
    request.setReadRefreshIntervalSeconds(seconds);
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

class Refresh : public ResultsWindowFixture {
protected:
    // Answers slower than a period still come within the time-out.
    Refresh()
        : ResultsWindowFixture({.timeoutSeconds = 10.0}) {}

    // Seconds from the first connection to connection `index`.
    double secondsToConnection(std::size_t index) const {
        return secondsBetween(server.connection(0).acceptedAt, server.connection(index).acceptedAt);
    }
    bool waitForConnections(std::size_t count, std::chrono::milliseconds limit = 10s) {
        return waitUntil([&] { return server.connectionCount() >= count; }, limit);
    }
};

TEST_F(Refresh, TicksKeepTheirCadenceAndSkipWhileARunIsInProgress) {
    // Period 2 s, answers after 3 s: the tick at 2 s finds the first run
    // still going and is skipped, not queued until it ends (3 s); the next
    // read comes at the tick of 4 s, and the one after at 8 s. The bounds
    // leave a timer 1.5 s late on a loaded machine, and still tell a
    // skipped tick from a queued one and from two skipped ones.
    server.setDefaultScript(Script().receiveRequest().pause(3s).reply(oneRegister));
    open(request(3, [](DBModelRequest& r) { refreshEvery(r, 2); }));
    ASSERT_TRUE(waitForConnections(3, 30s));
    EXPECT_GT(secondsToConnection(1), 3.5);
    EXPECT_LT(secondsToConnection(1), 5.5);
    EXPECT_GT(secondsToConnection(2), 7.5);
    EXPECT_LT(secondsToConnection(2), 9.5);
}

TEST_F(Refresh, ChoosingAPeriodRestartsTheLoopWithoutStoringIt) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    DBModelRequest* shown = request(3, [](DBModelRequest& r) { refreshEvery(r, 5); });
    open(shown);
    ASSERT_TRUE(waitForConnections(1));
    EXPECT_EQ(probe->picker()->currentText(), QStringLiteral("5 seconds"));
    EXPECT_FALSE(probe->refreshButton()->isVisibleTo(window.get()));
    saveScreenshot(window.get(), "results-refresh-picker");
    runEventsFor(500ms);

    const Clock::time_point chosen = Clock::now();
    emit probe->picker()->activated(0); // "1 second", as the user picks it
    EXPECT_EQ(window->refreshIntervalSeconds(), 1);
    EXPECT_EQ(shown->readRefreshIntervalSeconds(), 5) << "the stored period is not written";
    ASSERT_TRUE(waitForConnections(2));
    const double afterChoice = secondsBetween(chosen, server.connection(1).acceptedAt);
    EXPECT_GT(afterChoice, 0.8);
    // Well before the 5 s of the period it replaced, on a loaded machine too.
    EXPECT_LT(afterChoice, 3.0);
    EXPECT_EQ(probe->picker()->currentText(), QStringLiteral("1 second"));
}

TEST_F(Refresh, SwitchedOnInTheStoreTheFirstReadComesOnePeriodLater) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    DBModelRequest* shown =
        request(3, [](DBModelRequest& r) { r.setReadRefreshIntervalSeconds(1); });
    open(shown);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(window->isRefreshing());
    EXPECT_TRUE(probe->refreshButton()->isVisibleTo(window.get()));

    const Clock::time_point switched = Clock::now();
    shown->setAutomaticRefreshEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return window->isRefreshing(); }));
    EXPECT_TRUE(probe->picker()->isVisibleTo(window.get()));
    EXPECT_FALSE(probe->refreshButton()->isVisibleTo(window.get()));
    EXPECT_EQ(probe->picker()->currentText(), QStringLiteral("1 second"));
    EXPECT_EQ(server.connectionCount(), 1U) << "no immediate read";
    ASSERT_TRUE(waitForConnections(2));
    const double afterSwitch = secondsBetween(switched, server.connection(1).acceptedAt);
    EXPECT_GT(afterSwitch, 0.8);
    EXPECT_LT(afterSwitch, 3.0) << "a timer late on a loaded machine, but one period";
}

TEST_F(Refresh, SwitchedOffDuringASlowRunItsValuesShowAndNothingFollows) {
    server.setDefaultScript(Script().receiveRequest().pause(800ms).reply(oneRegister));
    DBModelRequest* shown = request(3, [](DBModelRequest& r) { refreshEvery(r, 1); });
    open(shown);
    ASSERT_TRUE(waitForConnections(1));
    shown->setAutomaticRefreshEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !window->isRefreshing(); }));
    EXPECT_TRUE(window->isExecuting());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
    runEventsFor(2s);
    EXPECT_EQ(server.connectionCount(), 1U);
}

TEST_F(Refresh, ALongSleepEndsWhenItsWindowCloses) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    const std::size_t before = EventLoopTask::running();
    open(request(3, [](DBModelRequest& r) { refreshEvery(r, 300); }));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
    // The run and its event task have ended: the loop's task alone is left.
    ASSERT_TRUE(waitUntil([&] { return EventLoopTask::running() == before + 1; }));
    window->close();
    EXPECT_TRUE(waitUntil([&] { return EventLoopTask::running() == before; }, 2s));
}

TEST_F(Refresh, APeriodThatIsNotOneOfTheNineReadsOnceAndSelectsNothing) {
    server.setDefaultScript(Script().receiveRequest().reply(oneRegister));
    open(request(3, [](DBModelRequest& r) { refreshEvery(r, 7); }));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(window->isRefreshing());
    EXPECT_EQ(probe->picker()->currentIndex(), -1);
    EXPECT_EQ(window->refreshIntervalSeconds(), 7);
    runEventsFor(1500ms);
    EXPECT_EQ(server.connectionCount(), 1U);
}

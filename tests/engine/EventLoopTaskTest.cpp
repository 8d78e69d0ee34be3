// The thread's count of tasks that nobody awaits, and the call that waits
// for it to come back to 0: what the application's quit relies on to stop
// its event loop only once no task is left suspended.
#include "engine/EventLoopTask.h"
#include "EngineTestSupport.h"
#include "engine/ResumeSlot.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Slot = std::shared_ptr<ResumeSlot<int>>;

// Waits for the slot's value and keeps it.
EventLoopTask keepValue(Slot slot, std::optional<int>& kept) {
    kept = co_await slot->wait();
}

struct EventLoopTaskTest : ::testing::Test {
    EventLoopTaskTest() { drainEvents(); }
    ~EventLoopTaskTest() override {
        // Every task the test started returns before the next test.
        for (const Slot& slot : waits) {
            slot->set(0);
        }
        drainEvents();
        EXPECT_EQ(EventLoopTask::running(), before);
    }

    Slot slot() { return waits.emplace_back(ResumeSlot<int>::create()); }

    const std::size_t before = EventLoopTask::running();
    std::vector<Slot> waits;
};

} // namespace

TEST_F(EventLoopTaskTest, CountsATaskFromItsStartToItsReturn) {
    std::optional<int> kept;
    const Slot ready = slot();
    ready->set(7);
    keepValue(ready, kept);
    EXPECT_EQ(kept, 7) << "a task that never waits runs to its end in the call";
    EXPECT_EQ(EventLoopTask::running(), before);

    const Slot waiting = slot();
    keepValue(waiting, kept);
    EXPECT_EQ(EventLoopTask::running(), before + 1);
    waiting->set(8);
    EXPECT_EQ(EventLoopTask::running(), before + 1) << "resumed from the loop, not in set()";
    drainEvents();
    EXPECT_EQ(kept, 8);
    EXPECT_EQ(EventLoopTask::running(), before);
}

TEST_F(EventLoopTaskTest, WhenNoneRunningWaitsForTheLastTaskFromTheLoop) {
    QObject context;
    int calls = 0;
    std::optional<int> first;
    std::optional<int> second;
    const Slot firstSlot = slot();
    const Slot secondSlot = slot();
    keepValue(firstSlot, first);
    keepValue(secondSlot, second);

    EventLoopTask::whenNoneRunning(&context, [&] { ++calls; });
    drainEvents();
    EXPECT_EQ(calls, 0);
    firstSlot->set(1);
    drainEvents();
    EXPECT_EQ(calls, 0) << "one task still runs";

    secondSlot->set(2);
    drainEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(EventLoopTask::running(), before);
    drainEvents();
    EXPECT_EQ(calls, 1) << "once";
}

TEST_F(EventLoopTaskTest, WhenNoneRunningNeverRunsInsideTheCallAndSeesALateTask) {
    QObject context;
    int calls = 0;
    EventLoopTask::whenNoneRunning(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 0) << "none runs, and yet not inside the call";
    drainEvents();
    EXPECT_EQ(calls, 1);

    // A task that starts before the loop turns is waited for too.
    EventLoopTask::whenNoneRunning(&context, [&] { ++calls; });
    std::optional<int> kept;
    const Slot late = slot();
    keepValue(late, kept);
    drainEvents();
    EXPECT_EQ(calls, 1);
    late->set(3);
    drainEvents();
    EXPECT_EQ(calls, 2);
}

TEST_F(EventLoopTaskTest, WhenNoneRunningIsDroppedWithItsContext) {
    int calls = 0;
    std::optional<int> kept;
    const Slot waiting = slot();
    keepValue(waiting, kept);
    {
        QObject context;
        EventLoopTask::whenNoneRunning(&context, [&] { ++calls; });
        drainEvents();
    }
    waiting->set(4);
    drainEvents();
    EXPECT_EQ(calls, 0);

    auto* gone = new QObject;
    EventLoopTask::whenNoneRunning(gone, [&] { ++calls; });
    delete gone;
    drainEvents();
    EXPECT_EQ(calls, 0);
}

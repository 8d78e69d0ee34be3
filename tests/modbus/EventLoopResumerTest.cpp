#include "modbus/EventLoopResumer.h"
#include "support/OwnedCoroutine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serves the event loop until `done` holds, at most two seconds.
template <class Predicate> bool serveUntil(Predicate done) {
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Orders are checked with a turn budget no loaded machine runs out of; the
// budget's own effect has a test of its own.
class EventLoopResumerTest : public ::testing::Test {
protected:
    void SetUp() override { EventLoopResumer::setTurnBudget(std::chrono::seconds(10)); }
    void TearDown() override { EventLoopResumer::setTurnBudget(m_defaultBudget); }

private:
    const std::chrono::microseconds m_defaultBudget = EventLoopResumer::turnBudget();
};

// A coroutine that starts suspended and is resumed by hand or by the resumer.
using Traced = OwnedCoroutine<std::suspend_always>;

Traced tracedCoroutine(std::vector<std::string>& trace, std::string name) {
    trace.push_back(name);
    co_return;
}

TEST_F(EventLoopResumerTest, ResumptionsAndCallsRunLaterInTheOrderQueued) {
    std::vector<std::string> trace;
    QObject context;
    Traced first = tracedCoroutine(trace, "first");
    Traced third = tracedCoroutine(trace, "third");
    EventLoopResumer::resumeSoon(first.handle);
    EventLoopResumer::runSoon(&context, [&] { trace.push_back("second"); });
    EventLoopResumer::resumeSoon(third.handle);
    EventLoopResumer::runSoon(&context, [&] {
        trace.push_back("fourth");
        // Queued while a turn is served: never inline, after the rest.
        EventLoopResumer::runSoon(&context, [&] { trace.push_back("sixth"); });
        trace.push_back("fifth");
    });
    EXPECT_TRUE(trace.empty());

    ASSERT_TRUE(serveUntil([&] { return trace.size() == 6; }));
    EXPECT_EQ(trace,
              (std::vector<std::string>{"first", "second", "third", "fourth", "fifth", "sixth"}));
    EXPECT_TRUE(first.handle.done());
    EXPECT_TRUE(third.handle.done());
}

struct AfterTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        EventLoopResumer::resumeAfterTurn(handle);
    }
    void await_resume() const noexcept {}
};

Traced waitsForTurns(std::vector<std::string>& trace, std::string name, int turns) {
    for (int i = 0; i < turns; ++i) {
        trace.push_back(name);
        co_await AfterTurn{};
    }
    trace.push_back(name + " done");
}

// Work that becomes due while a turn is served runs in that turn; what waits
// for a turn of the loop runs only after the loop has delivered what was
// posted meanwhile.
TEST_F(EventLoopResumerTest, WaitsForATurnOnlyWhenAskedTo) {
    std::vector<std::string> trace;
    QObject context;
    Traced looping = waitsForTurns(trace, "turn", 1);
    EventLoopResumer::runSoon(&context, [&] {
        trace.push_back("first");
        looping.handle.resume(); // queues itself for after the next turn
        QMetaObject::invokeMethod(
            &context, [&] { trace.push_back("posted"); }, Qt::QueuedConnection);
        EventLoopResumer::runSoon(&context, [&] { trace.push_back("same turn"); });
    });

    ASSERT_TRUE(serveUntil([&] { return looping.handle.done(); }));
    EXPECT_EQ(trace,
              (std::vector<std::string>{"first", "turn", "same turn", "posted", "turn done"}));
}

// A callback of the event loop that resumes coroutines itself serves what
// they queued when its scope ends, before the loop goes on, in order; what
// waits for a turn stays queued.
TEST_F(EventLoopResumerTest, ServingScopeServesWhatBecameDueAtItsEnd) {
    std::vector<std::string> trace;
    QObject context;
    Traced looping = waitsForTurns(trace, "turn", 1);
    {
        const EventLoopResumer::ServingScope scope;
        EventLoopResumer::runSoon(&context, [&] {
            trace.push_back("first");
            EventLoopResumer::runSoon(&context, [&] { trace.push_back("queued by first"); });
        });
        looping.handle.resume();
        EventLoopResumer::runSoon(&context, [&] { trace.push_back("second"); });
        EXPECT_EQ(trace, (std::vector<std::string>{"turn"}));
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"turn", "first", "second", "queued by first"}));
    EXPECT_FALSE(looping.handle.done());
    ASSERT_TRUE(serveUntil([&] { return looping.handle.done(); }));
}

// An item that a turn serves may run an event loop of its own. Work queued in
// that loop, and work that waits for its turns, is served there, while the
// item still runs; the turns after it are served as before.
TEST_F(EventLoopResumerTest, EventLoopNestedInAnItemIsServed) {
    std::vector<std::string> trace;
    QObject context;
    Traced inner = waitsForTurns(trace, "inner turn", 2);
    Traced outer = waitsForTurns(trace, "outer turn", 2);
    EventLoopResumer::runSoon(&context, [&] {
        trace.push_back("item");
        QEventLoop nested;
        QTimer::singleShot(0, &nested, [&] {
            inner.handle.resume();
            EventLoopResumer::runSoon(&context, [&] { trace.push_back("queued inside"); });
        });
        QTimer::singleShot(2000, &nested, [&] { nested.quit(); }); // a stall ends the test
        // Polled by a timer of the nested loop, not by queued work: work that
        // kept queueing itself would hold the turn for the whole budget.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
            if (inner.handle.done()) {
                nested.quit();
            }
        });
        poll.start(1);
        nested.exec();
        trace.push_back("item done");
        outer.handle.resume();
    });

    ASSERT_TRUE(serveUntil([&] { return outer.handle.done(); }));
    EXPECT_EQ(trace, (std::vector<std::string>{"item", "inner turn", "inner turn", "queued inside",
                                               "inner turn done", "item done", "outer turn",
                                               "outer turn", "outer turn done"}));
}

// Work that keeps queueing more is served for a bounded time per turn: the
// rest of the loop (here a posted call) still gets its turn.
TEST_F(EventLoopResumerTest, EndlessWorkLeavesRoomForTheLoop) {
    EventLoopResumer::setTurnBudget(std::chrono::milliseconds(1));
    QObject context;
    bool posted = false;
    bool stop = false;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        if (!stop) {
            EventLoopResumer::runSoon(&context, again);
        }
    };
    EventLoopResumer::runSoon(&context, again);
    QMetaObject::invokeMethod(
        &context, [&] { posted = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(serveUntil([&] { return posted; }));
    stop = true;
    EXPECT_GT(runs, 1);
    const int before = runs;
    ASSERT_TRUE(serveUntil([&] { return runs == before + 1; }));
}

TEST_F(EventLoopResumerTest, CallIsDroppedWhenItsContextGoesFirst) {
    bool droppedRan = false;
    bool laterRan = false;
    auto context = std::make_unique<QObject>();
    QObject other;
    EventLoopResumer::runSoon(context.get(), [&] { droppedRan = true; });
    EventLoopResumer::runSoon(&other, [&] { laterRan = true; });
    context.reset();
    ASSERT_TRUE(serveUntil([&] { return laterRan; }));
    EXPECT_FALSE(droppedRan);
}

TEST_F(EventLoopResumerTest, CallFromAnotherThreadRunsOnTheContextsThread) {
    QObject context;
    std::atomic<bool> ran{false};
    QThread* ranOn = nullptr;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        EventLoopResumer::runSoon(&context, [&] {
            ranOn = QThread::currentThread();
            ran = true;
        });
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(2000));
    ASSERT_TRUE(serveUntil([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

} // namespace

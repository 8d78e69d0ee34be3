#include "modbus/EventLoopResumer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <coroutine>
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

// A coroutine that appends `name` to a trace each time it is resumed.
struct Traced {
    struct promise_type {
        Traced get_return_object() {
            return Traced{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
    ~Traced() { handle.destroy(); }
};

Traced tracedCoroutine(std::vector<std::string>& trace, std::string name) {
    trace.push_back(name);
    co_return;
}

TEST(EventLoopResumerTest, ResumptionsAndCallsRunLaterInTheOrderQueued) {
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

TEST(EventLoopResumerTest, CallIsDroppedWhenItsContextGoesFirst) {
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

TEST(EventLoopResumerTest, CallFromAnotherThreadRunsOnTheContextsThread) {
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

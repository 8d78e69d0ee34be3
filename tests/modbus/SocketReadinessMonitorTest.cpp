// The per-thread readiness monitor on socket pairs: notices come from the
// event loop, edge-triggered, and stop with the watch.
#include "modbus/SocketReadinessMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Both ends of a connected stream socket pair, closed at the end.
struct SocketPair {
    std::array<int, 2> fds{-1, -1};
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds.data()); }
    ~SocketPair() {
        for (const int fd : fds) {
            ::close(fd);
        }
    }
    void send(char byte) const { ASSERT_EQ(::write(fds[1], &byte, 1), 1); }
};

struct Recorder final : SocketReadinessListener {
    std::vector<std::uint32_t> notices;
    std::function<void()> onNotice;
    void socketNotice(std::uint32_t events) override {
        notices.push_back(events);
        if (onNotice) {
            onNotice();
        }
    }
};

// Runs the event loop for a while, or until `done` holds.
template <class Predicate> bool serveUntil(Predicate done, int milliseconds = 2000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

TEST(SocketReadinessMonitorTest, NoticesComeFromTheLoopOncePerChange) {
    SocketPair pair;
    Recorder recorder;
    auto& monitor = SocketReadinessMonitor::forThisThread();
    const auto id = monitor.watch(pair.fds[0], true, &recorder);
    ASSERT_NE(id, 0U);
    EXPECT_TRUE(recorder.notices.empty()) << "never from inside watch()";

    // Writable from the start: one notice, and no more while nothing changes.
    ASSERT_TRUE(serveUntil([&] { return !recorder.notices.empty(); }));
    EXPECT_NE(recorder.notices.front() & EPOLLOUT, 0U);
    serveUntil([] { return false; }, 50);
    EXPECT_EQ(recorder.notices.size(), 1U);

    pair.send('x');
    ASSERT_TRUE(serveUntil([&] { return recorder.notices.size() == 2; }));
    EXPECT_NE(recorder.notices.back() & EPOLLIN, 0U);

    monitor.unwatch(id);
    pair.send('y');
    serveUntil([] { return false; }, 50);
    EXPECT_EQ(recorder.notices.size(), 2U);
}

// A reader leaves output out: a socket that can take data is not news to it.
TEST(SocketReadinessMonitorTest, ReaderHearsOfInputOnly) {
    SocketPair pair;
    Recorder recorder;
    auto& monitor = SocketReadinessMonitor::forThisThread();
    const auto id = monitor.watch(pair.fds[0], false, &recorder);
    ASSERT_NE(id, 0U);
    serveUntil([] { return false; }, 50);
    EXPECT_TRUE(recorder.notices.empty());

    pair.send('x');
    ASSERT_TRUE(serveUntil([&] { return !recorder.notices.empty(); }));
    EXPECT_EQ(recorder.notices.front() & EPOLLOUT, 0U);
    EXPECT_NE(recorder.notices.front() & EPOLLIN, 0U);
    monitor.unwatch(id);
}

// Two sockets ready in the same batch: the first listener ends the second's
// watch, which then hears nothing, not even the notice already collected.
TEST(SocketReadinessMonitorTest, WatchEndedDuringABatchHearsNothingMore) {
    SocketPair first;
    SocketPair second;
    Recorder firstRecorder;
    Recorder secondRecorder;
    auto& monitor = SocketReadinessMonitor::forThisThread();
    const auto firstID = monitor.watch(first.fds[0], true, &firstRecorder);
    const auto secondID = monitor.watch(second.fds[0], true, &secondRecorder);
    ASSERT_TRUE(serveUntil(
        [&] { return !firstRecorder.notices.empty() && !secondRecorder.notices.empty(); }));

    // Whichever is told first ends the other's watch.
    firstRecorder.onNotice = [&] {
        monitor.unwatch(secondID);
    };
    secondRecorder.onNotice = [&] {
        monitor.unwatch(firstID);
    };
    first.send('x');
    second.send('y');
    ASSERT_TRUE(serveUntil(
        [&] { return firstRecorder.notices.size() == 2 || secondRecorder.notices.size() == 2; }));
    serveUntil([] { return false; }, 50);
    EXPECT_EQ(firstRecorder.notices.size() + secondRecorder.notices.size(), 3U);
    monitor.unwatch(firstID);
    monitor.unwatch(secondID);
}

TEST(SocketReadinessMonitorTest, RefusesWhatCannotBeWatched) {
    Recorder recorder;
    EXPECT_EQ(SocketReadinessMonitor::forThisThread().watch(-1, false, &recorder), 0U);
    EXPECT_EQ(errno, EBADF);
}

} // namespace

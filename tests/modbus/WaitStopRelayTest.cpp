// Stops reach the wait they were posted for on the wait's thread, and only
// while it lives: a stop for a wait that is gone is dropped, even when a
// later wait has taken its place in memory.
#include "modbus/WaitStopRelay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace {

class CountingEntry final : public WaitStopRelay::Entry {
public:
    CountingEntry()
        : WaitStopRelay::Entry(WaitStopRelay::forThisThread()) {}
    ~CountingEntry() = default;
    int stops = 0;

private:
    void stopArrived() override { ++stops; }
};

void drainEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(WaitStopRelay, StopArrivesOnlyForItsOwnLiveEntry) {
    CountingEntry first;
    CountingEntry second;
    CountingEntry third;
    second.postStop();
    EXPECT_EQ(second.stops, 0) << "delivered from the event loop, not inside postStop";
    drainEvents();
    EXPECT_EQ(first.stops, 0);
    EXPECT_EQ(second.stops, 1);
    EXPECT_EQ(third.stops, 0);
}

TEST(WaitStopRelay, StopForAnEntryThatIsGoneIsDropped) {
    // The same storage for both entries, so the later one has the earlier
    // one's address when the stop arrives.
    std::optional<CountingEntry> entry;
    entry.emplace();
    entry->postStop();
    entry.reset();
    entry.emplace();
    drainEvents();
    EXPECT_EQ(entry->stops, 0);
}

TEST(WaitStopRelay, StopFromAnotherThread) {
    CountingEntry entry;
    std::thread([&entry] { entry.postStop(); }).join();
    drainEvents();
    EXPECT_EQ(entry.stops, 1);
}

TEST(WaitStopRelay, EntriesLeaveTheListInAnyOrder) {
    auto a = std::make_unique<CountingEntry>();
    auto b = std::make_unique<CountingEntry>();
    auto c = std::make_unique<CountingEntry>();
    b.reset(); // from the middle
    c.reset(); // the head
    a->postStop();
    drainEvents();
    EXPECT_EQ(a->stops, 1);
}

} // namespace

#include "engine/EventLoopTask.h"

#include "modbus/EventLoopResumer.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> done;
};

struct ThreadTasks {
    std::size_t running = 0;
    // Those who wait for the count to come back to 0.
    std::vector<Waiter> waiters;
};

ThreadTasks& threadTasks() {
    thread_local ThreadTasks tasks;
    return tasks;
}

} // namespace

EventLoopTask::promise_type::promise_type() noexcept {
    ++threadTasks().running;
}

EventLoopTask::promise_type::~promise_type() {
    ThreadTasks& tasks = threadTasks();
    if (--tasks.running != 0 || tasks.waiters.empty()) {
        return;
    }
    // The frame is being destroyed here: the waiters hear of it from the
    // loop, and only if no new task has started by then.
    for (Waiter& waiter : std::exchange(tasks.waiters, {})) {
        if (waiter.context != nullptr) {
            whenNoneRunning(waiter.context, std::move(waiter.done));
        }
    }
}

std::size_t EventLoopTask::running() {
    return threadTasks().running;
}

void EventLoopTask::whenNoneRunning(QObject* context, std::function<void()> done) {
    EventLoopResumer::runSoon(context, [context, done = std::move(done)]() mutable {
        ThreadTasks& tasks = threadTasks();
        if (tasks.running == 0) {
            done();
        } else {
            tasks.waiters.push_back({context, std::move(done)});
        }
    });
}

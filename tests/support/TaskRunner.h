// Runs a QCoro task to its end on the test's event loop, bounded in time.
// Tests only: product code never spins a nested event loop.
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// The task's value, or nullopt when it has not finished within the limit (the
// task then goes on running on its own; it must own everything it uses).
template <class T> std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    struct Shared {
        QEventLoop loop;
        std::optional<T> value;
    };
    auto shared = std::make_shared<Shared>();
    auto continuation = task.then([shared](T value) {
        shared->value = std::move(value);
        shared->loop.quit();
    });
    if (!shared->value) {
        QTimer::singleShot(limit, &shared->loop, [shared] { shared->loop.quit(); });
        shared->loop.exec();
    }
    return std::move(shared->value);
}

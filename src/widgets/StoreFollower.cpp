/*
 * Connects the change signals of models and contexts to schedule, which either calls run at once
 * or starts a single-shot timer with interval zero. Several changes in one event-loop turn restart
 * the same timer, so they lead to one run. run calls the update unless stop() was called or a
 * followed context has been destroyed.
 */
#include "widgets/StoreFollower.h"

#include "model/DBModelContext.h"

#include <QAbstractItemModel>

#include <algorithm>

StoreFollower::StoreFollower(QObject* owner, std::function<void()> update, Timing timing)
    : QObject(owner)
    , m_update(std::move(update))
    , m_timing(timing) {
    // With interval 0 the timeout comes only after control returns to the event loop. start() on
    // an active timer restarts it rather than queuing a second timeout.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &StoreFollower::run);
}

StoreFollower& StoreFollower::follow(const QAbstractItemModel& query) {
    using M = QAbstractItemModel;
    // These two signals share one signature, so their member pointers fit in one list; each of the
    // others has its own type.
    for (const auto signal : {&M::rowsInserted, &M::rowsRemoved}) {
        connect(&query, signal, this, &StoreFollower::schedule);
    }
    connect(&query, &M::rowsMoved, this, &StoreFollower::schedule);
    connect(&query, &M::dataChanged, this, &StoreFollower::schedule);
    connect(&query, &M::modelReset, this, &StoreFollower::schedule);
    connect(&query, &M::layoutChanged, this, &StoreFollower::schedule);
    return *this;
}

StoreFollower& StoreFollower::follow(DBModelContext& context) {
    // A QPointer becomes null when its context is destroyed, and run relies on that.
    m_contexts.append(&context);
    using C = DBModelContext;
    connect(&context, &C::objectInserted, this, &StoreFollower::schedule);
    connect(&context, &C::objectDeleted, this, &StoreFollower::schedule);
    connect(&context, &C::objectChanged, this, &StoreFollower::schedule);
    connect(&context, &C::objectsLoaded, this, &StoreFollower::schedule);
    connect(&context, &C::storeChanged, this, &StoreFollower::schedule);
    return *this;
}

void StoreFollower::schedule() {
    // After stop(), even Timing::now runs nothing.
    if (m_stopped) {
        return;
    }
    if (m_timing == Timing::now) {
        run();
    } else {
        m_timer.start();
    }
}

void StoreFollower::stop() {
    m_stopped = true;
    // Also cancels a timeout that is already pending.
    m_timer.stop();
}

void StoreFollower::run() {
    // A destroyed context leaves its pointer null for good, so from then on no update runs.
    const bool contextGone = std::any_of(m_contexts.cbegin(), m_contexts.cend(),
                                         [](const auto& context) { return context == nullptr; });
    if (!m_stopped && !contextGone) {
        m_update();
    }
}

// Keeps a view in step with the store: runs `update` after each change that
// reaches what it follows, either a live query's rows (inserted, removed,
// moved, repainted, reset: the query's declared paths decide which edits
// count) or, where no query fits, every change of a context (inserts,
// deletes, writes, rows read, another context's save).
//
//     auto* follower = new StoreFollower(this, [this] { refresh(); });
//     follower->follow(*m_panels);
//
// By default changes are batched: the changes of one event-loop turn (a form
// saved at once, a delete with its cascade) make one update, run once they
// are complete and never inside the signal of a widget that the update may
// remove. A guard that must be right the moment the store changes (a delete
// button) asks for Timing::now instead. Nothing runs once stop() was called,
// the owner is gone, or a followed context is gone: a view deleted later than
// its context must not read records that went with it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class DBModelContext;
class QAbstractItemModel;

class StoreFollower final : public QObject {
    Q_OBJECT

public:
    enum class Timing { nextTurn, now };

    // A child of `owner`, so it goes with it.
    StoreFollower(QObject* owner, std::function<void()> update, Timing timing = Timing::nextTurn);

    StoreFollower& follow(const QAbstractItemModel& query);
    StoreFollower& follow(DBModelContext& context);

    // An update for a change from outside the store; batched as the others.
    void schedule();
    // Drops a pending update; nothing runs any more (a window that closes).
    void stop();

private:
    void run();

    std::function<void()> m_update;
    Timing m_timing;
    QTimer m_timer;
    bool m_stopped = false;
    // The contexts followed; once one is gone nothing runs.
    QList<QPointer<DBModelContext>> m_contexts;
};

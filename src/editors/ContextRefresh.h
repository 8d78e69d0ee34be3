#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class DBModelContext;

// Runs `refresh` in the event-loop turn after any change in a context: an
// insert, delete or property write of any record, or rows merged from the
// store. Changes of one turn (a renumbering, a delete with its cascade) make
// one refresh, run once the change is complete. Once the context is gone
// nothing runs: a view deleted later than its context (a form dropped with
// deleteLater) must not read records that went with it.
class ContextRefresh final : public QObject {
    Q_OBJECT

public:
    ContextRefresh(DBModelContext& context, std::function<void()> refresh,
                   QObject* parent = nullptr);

private:
    QPointer<DBModelContext> m_context;
    std::function<void()> m_refresh;
    QTimer m_timer;
};

/*
 * Folds the context's change signals into one deferred refresh: every signal restarts a
 * single-shot timer, and the timer's timeout calls the refresh function only while the context
 * still exists.
 */
#include "editors/ContextRefresh.h"

#include "model/DBModelContext.h"

ContextRefresh::ContextRefresh(DBModelContext& context, std::function<void()> refresh,
                               QObject* parent)
    : QObject(parent)
    , m_context(&context)
    , m_refresh(std::move(refresh)) {
    m_timer.setSingleShot(true);
    // Zero interval means the timeout waits for the event loop, so several restarts within one
    // turn give a single call.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_context != nullptr) {
            m_refresh();
        }
    });
    const auto schedule = [this] {
        m_timer.start();
    };
    connect(&context, &DBModelContext::objectInserted, this, schedule);
    connect(&context, &DBModelContext::objectDeleted, this, schedule);
    connect(&context, &DBModelContext::objectChanged, this, schedule);
    connect(&context, &DBModelContext::objectsLoaded, this, schedule);
    connect(&context, &DBModelContext::storeChanged, this, schedule);
}

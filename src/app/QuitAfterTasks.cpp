#include "app/QuitAfterTasks.h"

#include "engine/EventLoopTask.h"
#include "engine/ExecutionManager.h"

#include <QApplication>
#include <QEvent>

QuitAfterTasks::QuitAfterTasks(ExecutionManager& engine, std::chrono::milliseconds limit)
    : m_engine(engine) {
    m_limit.setSingleShot(true);
    // A coarse timer may fire 5 % early: the limit is a promise to the tasks.
    m_limit.setTimerType(Qt::PreciseTimer);
    m_limit.setInterval(limit);
    connect(&m_limit, &QTimer::timeout, this, &QuitAfterTasks::quitNow);
    // Qt removes the filter when this object goes.
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitAfterTasks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() ||
        m_stage == Stage::ended) {
        return false;
    }
    if (m_stage == Stage::running) {
        if (EventLoopTask::running() == 0) {
            return false;
        }
        endTasks();
    }
    // Refused for now; asked for again once the tasks have returned.
    event->ignore();
    return true;
}

void QuitAfterTasks::endTasks() {
    m_stage = Stage::ending;
    // What the quit would do next, done first: each window's close handling
    // stops its own tasks and lets go of its executions.
    QApplication::closeAllWindows();
    m_engine.cancelAll();
    m_limit.start();
    EventLoopTask::whenNoneRunning(this, [this] { quitNow(); });
}

void QuitAfterTasks::quitNow() {
    if (m_stage == Stage::ended) {
        return;
    }
    m_stage = Stage::ended;
    m_limit.stop();
    QCoreApplication::quit();
}

// Holds a quit of the application back until every task of the main thread
// (EventLoopTask) has returned, so that none is left suspended when the
// event loop stops: whatever asks for the quit (the Quit command, the end of
// the session, closing the last window) ends the tasks first.
//
// A quit that finds tasks running closes every window, as any quit does,
// which stops the windows' refresh loops, event tasks and monitors; cancels
// every execution still in flight; and is asked for again once the last task
// has returned, a few turns of the loop later. A task that does not return
// within `limit` holds the quit back no longer.
//
// Watches the application's quit request (QEvent::Quit), through which every
// quit passes; an exit() with a status of its own is not held back.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class ExecutionManager;

class QuitAfterTasks : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultLimit{5000};

    // Watches the application's quit requests while it lives.
    explicit QuitAfterTasks(ExecutionManager& engine,
                            std::chrono::milliseconds limit = defaultLimit);

    // A quit has closed the windows and waits for the tasks, or is done.
    bool ending() const { return m_stage != Stage::running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Stage { running, ending, ended };

    void endTasks();
    void quitNow();

    ExecutionManager& m_engine;
    QTimer m_limit;
    Stage m_stage = Stage::running;
};

// Keeps the record of the windows to restore (WindowRestoration) current
// while the application runs, so that an end which records nothing (a kill,
// a display that goes away) still brings back what was open then. A window
// that opens, closes, moves, resizes or comes to the front is recorded at
// most `delay` later; closing windows one by one shrinks the record, so
// closing the last one leaves nothing to restore. The session manager's
// requests to save (commitDataRequest, saveStateRequest) record at once.
//
// Quitting closes the windows after the last record: recordAndStop() (the
// Quit command), or the application's Quit event (the last window closed,
// the session manager ending the session) records and stops before any
// window closes, so the closing windows leave the record as it was.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class WindowRegistry;
class WindowRestoration;

class WindowRestorationKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds delay{500};

    WindowRestorationKeeper(WindowRegistry& registry, const WindowRestoration& restoration,
                            QObject* parent = nullptr);
    // Records a change still waiting, unless stopped.
    ~WindowRestorationKeeper() override;

    // Records the open windows now (the session manager asks for it).
    void recordNow();
    // Records the open windows and records nothing more: the windows close next.
    void recordAndStop();

    // A change waits to be recorded.
    bool isPending() const { return m_pending.isActive(); }
    bool isStopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();

    WindowRegistry& m_registry;
    const WindowRestoration& m_restoration;
    QTimer m_pending;
    bool m_stopped = false;
};

// The save every way of ending the run goes through first (Quit, Ctrl+Q, a
// signal, closing the last window, the end of the desktop session): the
// focused field commits, what the windows hold is saved while they are still
// open, and when that cannot be stored the user is asked (QuitSaveQuestion),
// on the window they were leaving, whether to end anyway.
//
// Another program holding the store's write lock is waited for up to
// lockWait: the save is tried again every few milliseconds from the event
// loop, so the windows keep drawing meanwhile. While the question is open, a
// save that stores everything (the automatic save, or the one a new request
// tries at once) closes it and the ending goes ahead.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class DBModelContext;
class QMessageBox;
class QWidget;
class StoreProblemReporter;
struct DBError;

class QuitSave : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultLockWait{5000};
    // At the end of the session the manager waits for the answer: the save
    // waits there without the event loop, and less long.
    static constexpr std::chrono::milliseconds sessionLockWait{1000};

    // What asks for the end; a stronger one replaces a weaker one under way.
    enum class Ending { closeLastWindow, quit };

    // The end of the desktop session, as the session manager offers it.
    struct SessionEnd {
        // May the program talk to the user now (asks the manager)?
        std::function<bool()> allowsInteraction;
        // Stops the end of the session, so that the user can answer.
        std::function<void()> cancel;
    };

    explicit QuitSave(DBModelContext& context,
                      std::chrono::milliseconds lockWait = defaultLockWait);
    ~QuitSave() override;

    // How long a save at the end waits for another program's write lock.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Names what could not be saved in the question, and logs what the end of
    // a session loses. Without it the question gives the save's error.
    void setReporter(StoreProblemReporter* reporter);

    // Saves, then runs `proceed`; or asks on `window`. A request while one is
    // under way tries the save again at once when the question is open, and
    // keeps the stronger ending.
    void request(Ending ending, QWidget* window, std::function<void()> proceed);
    // The session manager asks the program to save before the session ends:
    // saves at once, a quit's save that waits for the lock or not. When that
    // fails: asks the question where the manager allows it (and stops the
    // session's end for the answer; quitting anyway quits), else logs what it
    // could not store.
    void sessionEnding(const SessionEnd& session, std::function<void()> quit);

    // The question while it is open.
    QMessageBox* question() const;

private:
    enum class Stage { idle, saving, asking };

    // The user leaves every field: the focused one commits.
    static void commitFields();
    // True when nothing is left to store (saving is off in the context, or the
    // save stored everything).
    bool saveNow(std::chrono::milliseconds lockWait, DBError* error);
    void attempt();
    void ask(const QString& reason);
    void proceed();
    QString whatWasNotSaved(const QString& reason) const;

    DBModelContext& m_context;
    std::chrono::milliseconds m_lockWait;
    QPointer<StoreProblemReporter> m_reporter;
    Stage m_stage = Stage::idle;
    Ending m_ending = Ending::closeLastWindow;
    QPointer<QWidget> m_window;
    std::function<void()> m_proceed;
    QTimer m_retry;
    std::chrono::steady_clock::time_point m_deadline;
    QPointer<QMessageBox> m_question;
};

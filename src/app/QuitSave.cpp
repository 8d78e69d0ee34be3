#include "app/QuitSave.h"

#include "app/QuitSaveQuestion.h"
#include "app/StoreProblemReporter.h"
#include "app/WindowRegistry.h"
#include "fields/FocusOutCommitFilter.h"
#include "model/DBModelContext.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// How often a save that found the store busy is tried again: short enough
// that the end follows the other program's release closely, long enough to
// leave the event loop nearly idle.
constexpr std::chrono::milliseconds retryInterval{50};

} // namespace

QuitSave::QuitSave(DBModelContext& context, std::chrono::milliseconds lockWait)
    : m_context(context)
    , m_lockWait(lockWait) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, &QuitSave::attempt);
    // A later save that stores everything (the automatic save, once the
    // other program has let go) answers the question for the user.
    connect(&context, &DBModelContext::saved, this, [this] {
        if (m_stage == Stage::asking && !m_context.hasChanges()) {
            proceed();
        }
    });
}

QuitSave::~QuitSave() {
    if (m_stage == Stage::saving) {
        QGuiApplication::restoreOverrideCursor();
    }
    delete m_question.data();
}

void QuitSave::setReporter(StoreProblemReporter* reporter) {
    m_reporter = reporter;
}

QMessageBox* QuitSave::question() const {
    return m_question;
}

void QuitSave::commitFields() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        FocusOutCommitFilter::commitPending(window);
    }
}

bool QuitSave::saveNow(std::chrono::milliseconds lockWait, DBError* error) {
    // A context that does not save by itself (a test's) is left as it is.
    if (!m_context.autosaveEnabled() || !m_context.hasChanges()) {
        return true;
    }
    const DBStatus saved = m_context.save(lockWait);
    if (!saved && error != nullptr) {
        *error = saved.error();
    }
    return static_cast<bool>(saved);
}

void QuitSave::request(Ending ending, QWidget* window, std::function<void()> proceed) {
    if (m_stage != Stage::idle && ending < m_ending) {
        // A window closing while the whole run is ending: the run's end decides.
        if (m_stage == Stage::asking) {
            WindowRegistry::bringForward(m_question->window());
        }
        return;
    }
    m_ending = ending;
    m_proceed = std::move(proceed);
    commitFields();
    switch (m_stage) {
    case Stage::idle:
        m_window = window;
        m_stage = Stage::saving;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_deadline = std::chrono::steady_clock::now() + m_lockWait;
        attempt();
        return;
    case Stage::saving:
        // The save under way goes on, and ends as now asked.
        return;
    case Stage::asking: {
        DBError error;
        if (saveNow(std::chrono::milliseconds(0), &error)) {
            this->proceed();
        } else {
            WindowRegistry::bringForward(m_question->window());
        }
        return;
    }
    }
}

void QuitSave::attempt() {
    DBError error;
    if (saveNow(std::chrono::milliseconds(0), &error)) {
        proceed();
        return;
    }
    if (error.kind == DBError::Kind::busy && std::chrono::steady_clock::now() < m_deadline) {
        m_retry.start();
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    ask(error.description);
}

QString QuitSave::whatWasNotSaved(const QString& reason) const {
    if (m_reporter != nullptr && !m_reporter->notSavedSummary().isEmpty()) {
        return m_reporter->notSavedSummary();
    }
    return reason;
}

void QuitSave::ask(const QString& reason) {
    m_stage = Stage::asking;
    QWidget* parent = m_window != nullptr ? m_window.data() : QApplication::activeWindow();
    m_question = QuitSaveQuestion::ask(parent, whatWasNotSaved(reason), [this] { proceed(); });
    // Answered with "Don't Quit" (or closed): the run goes on, the edits stay.
    connect(m_question, &QObject::destroyed, this, [this] {
        if (m_stage == Stage::asking) {
            m_stage = Stage::idle;
            m_proceed = nullptr;
        }
    });
}

void QuitSave::proceed() {
    if (m_stage == Stage::saving) {
        QGuiApplication::restoreOverrideCursor();
    }
    m_stage = Stage::idle;
    m_retry.stop();
    if (m_question != nullptr) {
        // Closed without an answer: the save has answered it.
        m_question->close();
    }
    const std::function<void()> then = std::exchange(m_proceed, nullptr);
    if (then) {
        then();
    }
}

void QuitSave::sessionEnding(const SessionEnd& session, std::function<void()> quit) {
    commitFields();
    // Tried here even while a quit's save waits for the lock: the session may
    // end before that save's next try. When this one stores everything, that
    // try finds nothing left and the quit goes ahead.
    DBError error;
    if (saveNow(sessionLockWait, &error)) {
        return;
    }
    if (!session.allowsInteraction || !session.allowsInteraction()) {
        const QString what = whatWasNotSaved(error.description);
        if (m_reporter != nullptr) {
            m_reporter->sessionEndsUnsaved(what);
        } else {
            qWarning("The session ends with changes that are not saved: %s", qPrintable(what));
        }
        return;
    }
    // The session waits for the user's answer; quitting anyway quits.
    session.cancel();
    m_ending = Ending::quit;
    m_proceed = std::move(quit);
    switch (m_stage) {
    case Stage::idle:
        m_window = QApplication::activeWindow();
        ask(error.description);
        return;
    case Stage::saving:
        // The save under way asks when its wait ends.
        return;
    case Stage::asking:
        WindowRegistry::bringForward(m_question->window());
        return;
    }
}

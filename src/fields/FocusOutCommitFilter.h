#pragma once

#include <QObject>

class QWidget;

// Tells a field that the user has left it, so that it can commit its text.
// QLineEdit::editingFinished does not serve: in Qt 6 it fires on focus loss
// only when the text was changed. A focus loss to a popup (the field's own
// context menu) or to another window is not leaving the field: the user comes
// back to it, and committing then would rewrite what they are typing.
//
// The user also leaves a field without any focus loss: its window closes (a
// quit closes every window) or its form gives way to another record's. What
// goes then calls commitPending() first, so that the field commits exactly as
// a focus loss would have made it, and nothing typed is lost.
class FocusOutCommitFilter final : public QObject {
    Q_OBJECT

public:
    // When a focus loss commits.
    enum class Timing {
        now,
        // After the event that took the focus has been handled, from the
        // event loop (dropped with the field, so it never reaches whatever
        // is shown next).
        afterEvent,
    };

    // Watches `field`, whose child it becomes.
    explicit FocusOutCommitFilter(QWidget* field, Timing timing = Timing::now);

    // Stops watching `field`. Its owner calls this from its destructor: the
    // QWidget destructor that runs afterwards takes the focus away from a
    // focused field, and the owner's commit must not run on a half-destroyed
    // object.
    static void release(QWidget* field);

    // Whether a focus-out event with this reason means the user left the field.
    static bool isCommittingReason(Qt::FocusReason reason);

    // The user is leaving `scope` (a window, a form) and everything in it:
    // the field of `scope` that has its window's focus commits now, and so
    // does one whose commit after a focus loss is still waiting.
    static void commitPending(const QWidget* scope);

signals:
    // The user left the field: it commits its text.
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();

    Timing m_timing;
    bool m_waiting = false;
};

/*
 * An event filter that turns a committing focus loss of its parent field into left(), either at
 * once or from a zero timer. It also offers a static sweep that fires left() for the focused or
 * waiting filters of a scope. m_waiting links the two: it is set when a delayed commit is queued
 * and cleared by leave(), so a commit already made by commitPending is not repeated when the timer
 * fires.
 */
#include "fields/FocusOutCommitFilter.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

FocusOutCommitFilter::FocusOutCommitFilter(QWidget* field, Timing timing)
    : QObject(field)
    , m_timing(timing) {
    field->installEventFilter(this);
}

bool FocusOutCommitFilter::isCommittingReason(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool FocusOutCommitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::FocusOut &&
        isCommittingReason(static_cast<QFocusEvent*>(event)->reason())) {
        if (m_timing == Timing::now) {
            leave();
        } else if (!m_waiting) {
            m_waiting = true;
            // The filter is the timer's context, so deleting it with its field drops the queued
            // call.
            QTimer::singleShot(0, this, [this] {
                if (m_waiting) {
                    leave();
                }
            });
        }
    }
    // The event is never consumed: the field still handles its own focus loss.
    return false;
}

void FocusOutCommitFilter::leave() {
    m_waiting = false;
    emit left();
}

void FocusOutCommitFilter::release(QWidget* field) {
    qDeleteAll(field->findChildren<FocusOutCommitFilter*>(Qt::FindDirectChildrenOnly));
}

void FocusOutCommitFilter::commitPending(const QWidget* scope) {
    if (scope == nullptr) {
        return;
    }
    // The window's own focus field, also while another window is active.
    const QWidget* focused = scope->window()->focusWidget();
    // A commit may change the form (a clamped quantity shown again), so the
    // filters are followed by guarded pointers.
    const auto found = scope->findChildren<FocusOutCommitFilter*>();
    QList<QPointer<FocusOutCommitFilter>> filters(found.cbegin(), found.cend());
    for (const QPointer<FocusOutCommitFilter>& filter : filters) {
        // A filter deleted by an earlier commit in this loop reads as null and is skipped.
        if (filter != nullptr && (filter->m_waiting || filter->parent() == focused)) {
            filter->leave();
        }
    }
}

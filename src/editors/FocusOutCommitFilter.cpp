/*
 * Filters its parent field's events and emits focusLost on a focus-out whose reason is neither a
 * popup nor window activation; release deletes all of the field's direct-child filters.
 */
#include "editors/FocusOutCommitFilter.h"

#include <QFocusEvent>
#include <QWidget>

FocusOutCommitFilter::FocusOutCommitFilter(QWidget* field)
    : QObject(field) {
    field->installEventFilter(this);
}

bool FocusOutCommitFilter::isCommittingReason(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool FocusOutCommitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::FocusOut &&
        isCommittingReason(static_cast<QFocusEvent*>(event)->reason())) {
        emit focusLost();
    }
    // Never consumes the event, so the field still handles its own focus-out.
    return false;
}

void FocusOutCommitFilter::release(QWidget* field) {
    qDeleteAll(field->findChildren<FocusOutCommitFilter*>(Qt::FindDirectChildrenOnly));
}

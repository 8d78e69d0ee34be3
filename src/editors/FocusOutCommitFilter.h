#pragma once

#include <QObject>

class QWidget;

// Tells a field that the user has left it, so that it can commit its text.
// QLineEdit::editingFinished does not serve: in Qt 6 it fires on focus loss
// only when the text was changed. A focus loss to a popup (the field's own
// context menu) or to another window is not leaving the field: the user comes
// back to it, and committing then would rewrite what they are typing.
class FocusOutCommitFilter final : public QObject {
    Q_OBJECT

public:
    // Watches `field`, whose child it becomes.
    explicit FocusOutCommitFilter(QWidget* field);

    // Stops watching `field`. Its owner calls this from its destructor: the
    // QWidget destructor that runs afterwards takes the focus away from a
    // focused field, and the owner's commit must not run on a half-destroyed
    // object.
    static void release(QWidget* field);

    // Whether a focus-out event with this reason means the user left the field.
    static bool isCommittingReason(Qt::FocusReason reason);

signals:
    void focusLost();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

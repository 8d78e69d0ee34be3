#pragma once

// Helpers for the input field tests: focus changes the offscreen platform
// does not make by itself, waiting for a later event-loop turn, emptying a
// field as a user does, and the values a signal carried.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

// Shows `window` and gives `field` the keyboard focus.
inline void showAndFocus(QWidget& window, QWidget* field) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::OtherFocusReason);
}

// The focus-out event a field gets when the focus goes elsewhere for `reason`.
inline void sendFocusOut(QWidget* field, Qt::FocusReason reason) {
    QFocusEvent event(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(field, &event);
}

// Runs the event loop until `done` holds or `timeoutMs` has passed.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs a few turns of the event loop, so that anything queued for the next
// turn has run (or would have, had it been queued).
inline void processSomeTurns() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

// Selects everything and deletes it, as a user empties a field.
inline void clearField(QLineEdit* field) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}
inline void clearField(QPlainTextEdit* field) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}

// The first argument of every signal `spy` caught.
template <class T> std::vector<T> spiedValues(const QSignalSpy& spy) {
    std::vector<T> values;
    for (const QList<QVariant>& arguments : spy) {
        values.push_back(arguments.at(0).value<T>());
    }
    return values;
}

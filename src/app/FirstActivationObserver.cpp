/*
 * Runs the Welcome check once: watch() subscribes to state changes and also checks the present
 * state, since an application that is already active emits no change.
 */
#include "app/FirstActivationObserver.h"

#include <QGuiApplication>

FirstActivationObserver::FirstActivationObserver(std::function<bool()> showWelcome,
                                                 std::function<void()> openWelcome, QObject* parent)
    : QObject(parent)
    , m_showWelcome(std::move(showWelcome))
    , m_openWelcome(std::move(openWelcome)) {}

void FirstActivationObserver::watch() {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &FirstActivationObserver::handle);
    handle(QGuiApplication::applicationState());
}

void FirstActivationObserver::handle(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive || m_handled) {
        return;
    }
    // Set before the callbacks run, so a handle() reached again during openWelcome returns early;
    // it stays set even when showWelcome returns false.
    m_handled = true;
    if (m_showWelcome()) {
        m_openWelcome();
    }
}

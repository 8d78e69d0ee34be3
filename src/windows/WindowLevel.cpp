/*
 * Toggles a window's stay-on-top flag while keeping its place, size, state and focus across the
 * hide that a flag change causes.
 */
#include "windows/WindowLevel.h"

#include <QWidget>

void WindowLevel::apply(QWidget* window, bool floating) {
    // A flag that already matches returns before any change, so the window is not hidden and shown
    // for nothing.
    if (window == nullptr || isFloating(window) == floating) {
        return;
    }
    const bool wasVisible = window->isVisible();
    const bool wasActive = window->isActiveWindow();
    const QRect geometry = window->geometry();
    const Qt::WindowStates state = window->windowState();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (!wasVisible) {
        return;
    }
    window->setGeometry(geometry);
    window->setWindowState(state);
    window->show();
    if (wasActive) {
        window->raise();
        window->activateWindow();
    }
}

bool WindowLevel::isFloating(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

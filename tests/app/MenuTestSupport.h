// Finding a window's menus and items by their texts, for the menu tests.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The menu of that title among `actions` (a menu bar's or a menu's), or nullptr.
inline QMenu* menuIn(const QList<QAction*>& actions, const QString& title) {
    for (QAction* action : actions) {
        if (action->menu() != nullptr && action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

inline QMenu* topMenu(QMainWindow* window, const QString& title) {
    return menuIn(window->menuBar()->actions(), title);
}

inline QAction* item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Finding menus and items in a window's menu bar by their texts, as a user
// reads them.
//
//     QAction* write = menuItem(topMenu(window, AppMenuCommands::fileMenu), "Write Request...");
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The action with this text among `actions`, or nullptr.
inline QAction* actionTitled(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The menu of the menu bar with this title, or nullptr.
inline QMenu* topMenu(QMainWindow* window, const QString& title) {
    QAction* action = actionTitled(window->menuBar()->actions(), title);
    return action != nullptr ? action->menu() : nullptr;
}

// The submenu of `menu` with this title, or nullptr.
inline QMenu* submenu(QMenu* menu, const QString& title) {
    QAction* action = menu != nullptr ? actionTitled(menu->actions(), title) : nullptr;
    return action != nullptr ? action->menu() : nullptr;
}

// The item of `menu` with this text, or nullptr.
inline QAction* menuItem(QMenu* menu, const QString& text) {
    return menu != nullptr ? actionTitled(menu->actions(), text) : nullptr;
}

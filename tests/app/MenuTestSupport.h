// Finding menus and items in a window's menu bar by their texts, as a user
// reads them (without the mnemonic's marker).
//
//     QAction* write = menuItem(topMenu(window, AppMenuCommands::fileMenu), "Write Request...");
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// An action's text as a user reads it: Qt marks the mnemonic with "&" and
// writes a "&" of the text as "&&".
inline QString shownText(const QAction* action) {
    const QString text = action->text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// The action with this text among `actions`, or nullptr.
inline QAction* actionTitled(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions) {
        if (shownText(action) == text) {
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

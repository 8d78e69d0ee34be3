// One row of the application's command table (AppMenuCommands): an item, a
// divider or a submenu entry, placed by its menu path.
#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>

struct MenuCommand {
    // Menu titles from the menu bar down: {"File"} or {"Modbus Quillon", "Settings..."}.
    QStringList menuPath;
    // The item's text; empty for a divider.
    QString text;
    QKeySequence shortcut = {};
    // A symbol (Symbols) shown before the text, or empty.
    QString symbol = {};
    std::function<void()> trigger = {};

    bool isDivider() const { return text.isEmpty(); }
    static MenuCommand divider(QStringList menuPath) {
        return MenuCommand{std::move(menuPath), {}};
    }
};

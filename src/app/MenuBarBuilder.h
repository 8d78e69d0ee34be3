// Builds a window's menu bar from the command table. Every window gets its
// own menus and QActions: Qt 6.4 drops an action shared by several menu bars
// from the accessibility tree of the other windows once one of them closes.
// Menus appear in the order the table first names them. Every title and
// item gets a mnemonic, unique within its menu (MenuMnemonics): Alt+M,
// Alt+F and Alt+H open the menus. Shortcuts act in the active window, so the
// same shortcut in every window is never ambiguous and works from any of
// them.
#pragma once

#include "app/MenuCommand.h"

#include <vector>

class QMainWindow;
class QMenuBar;

class QWidget;

class MenuBarBuilder {
public:
    static QMenuBar* install(QMainWindow* window, const std::vector<MenuCommand>& commands);
    // For a window without a menu bar: the commands with a shortcut, as
    // actions of the window, so their shortcuts work there too.
    static void installShortcuts(QWidget* window, const std::vector<MenuCommand>& commands);
};

/*
 * Walks the command table once per window: MenuTree maps each menu path to a menu, making parents
 * first, and makeAction builds a new QAction for each command, parented to that window. install()
 * fills a new menu bar and marks each item with its menu's MenuMnemonics; installShortcuts() adds
 * only the actions that have a shortcut, straight to the window, with unmarked text.
 */
#include "app/MenuBarBuilder.h"

#include "app/MenuMnemonics.h"
#include "widgets/Symbols.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

// Finds or makes the menu for a path: the menu bar's top menu, then
// submenus. Titles and items get their mnemonics here, in table order, each
// unique within its menu (the bar's titles among themselves).
class MenuTree {
public:
    explicit MenuTree(QMenuBar* bar)
        : m_bar(bar) {}

    QMenu* menu(const QStringList& path) {
        // A control character unlikely to appear in any title joins the titles, so paths whose
        // titles hold ordinary separators still get distinct keys.
        const QString key = path.join(QChar(0x1F));
        if (const auto it = m_menus.find(key); it != m_menus.end()) {
            return it->second;
        }
        QMenu* created = nullptr;
        if (path.size() == 1) {
            created = m_bar->addMenu(m_barMnemonics.mark(path.front()));
        } else {
            // Recursion makes the parents first, so {"A","B"} creates A on the bar and then B
            // inside A, each only once.
            QMenu* parent = menu(path.first(path.size() - 1));
            // A submenu's title draws on its parent's mnemonics, the same set the parent's items
            // use, so an item and a submenu never share a letter.
            created = parent->addMenu(mnemonicsOf(parent).mark(path.back()));
        }
        m_menus[key] = created;
        return created;
    }

    // operator[] creates an empty MenuMnemonics the first time a menu is asked for.
    MenuMnemonics& mnemonicsOf(QMenu* menu) { return m_mnemonics[menu]; }

private:
    QMenuBar* m_bar;
    std::map<QString, QMenu*> m_menus;
    MenuMnemonics m_barMnemonics;
    std::map<QMenu*, MenuMnemonics> m_mnemonics;
};

// The window's own action for a command, showing `text`.
QAction* makeAction(QWidget* window, const MenuCommand& command, const QString& text) {
    auto* action = new QAction(text, window);
    action->setShortcut(command.shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!command.symbol.isEmpty()) {
        action->setIcon(
            Symbols::icon(command.symbol, window->palette().color(QPalette::WindowText)));
        action->setIconVisibleInMenu(true);
        Symbols::tag(action, command.symbol);
    }
    if (command.trigger) {
        // The trigger is copied into the lambda; using the window as context disconnects it when
        // the window is destroyed.
        QObject::connect(action, &QAction::triggered, window,
                         [trigger = command.trigger] { trigger(); });
    }
    return action;
}

} // namespace

QMenuBar* MenuBarBuilder::install(QMainWindow* window, const std::vector<MenuCommand>& commands) {
    auto* bar = new QMenuBar(window);
    MenuTree tree(bar);
    for (const MenuCommand& command : commands) {
        QMenu* menu = tree.menu(command.menuPath);
        // A divider row still passes through tree.menu, so its menu path is created if it is
        // missing.
        if (command.isDivider()) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(makeAction(window, command, tree.mnemonicsOf(menu).mark(command.text)));
    }
    window->setMenuBar(bar);
    return bar;
}

void MenuBarBuilder::installShortcuts(QWidget* window, const std::vector<MenuCommand>& commands) {
    for (const MenuCommand& command : commands) {
        if (!command.isDivider() && !command.shortcut.isEmpty()) {
            // Unmarked text: no menu shows these actions, so they need no mnemonic.
            window->addAction(makeAction(window, command, command.text));
        }
    }
}

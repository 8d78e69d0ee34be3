#include "app/MnemonicCues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

namespace {

bool held = false;
// Whether the last key or button the user pressed was a key.
bool keyboardLast = false;

// Set on a menu shown from the keyboard, for as long as it is shown.
constexpr const char* keyboardMenuProperty = "mqOpenedFromKeyboard";

void setHeld(bool now) {
    if (now == held) {
        return;
    }
    held = now;
    // Menus are windows of their own; the menu bar is inside its window.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible()) {
            window->update();
        }
    }
}

class AltKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            // A menu opened by Alt and its letter (or by the arrows, or the
            // menu key) keeps its letters underlined once Alt is released:
            // they are what the user types next.
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                menu->setProperty(keyboardMenuProperty, held || keyboardLast);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            keyboardLast = false;
            break;
        case QEvent::ShortcutOverride: // a key that may be a shortcut, before its press
            keyboardLast = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            keyboardLast = true;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                setHeld(event->type() == QEvent::KeyPress);
            } else {
                setHeld(key->modifiers().testFlag(Qt::AltModifier));
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The release may go to another application.
            setHeld(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

class MnemonicCueStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_UnderlineShortcut) {
            return held || (widget != nullptr && widget->property(keyboardMenuProperty).toBool())
                       ? 1
                       : 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void MnemonicCues::install() {
    static QPointer<AltKeyFilter> filter;
    if (filter != nullptr) {
        return;
    }
    filter = new AltKeyFilter(qApp);
    qApp->installEventFilter(filter);
    // A style of the same kind as the current one, wrapped: the application
    // owns the current one and deletes it when replaced.
    QApplication::setStyle(new MnemonicCueStyle(QApplication::style()->name()));
}

bool MnemonicCues::altHeld() {
    return held;
}

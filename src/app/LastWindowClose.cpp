#include "app/LastWindowClose.h"

#include "app/QuitSave.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <memory>

LastWindowClose::LastWindowClose(QuitSave& save, std::function<bool()> ending)
    : m_save(save)
    , m_ending(std::move(ending)) {
    // Qt removes the filter when this object goes.
    QCoreApplication::instance()->installEventFilter(this);
}

bool LastWindowClose::endsTheRun(const QWidget* window) {
    // As Qt counts the windows whose close may end the run: top-level, not
    // a secondary window of another (a dialog with a parent), not a popup.
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && window->parentWidget() == nullptr &&
           window->testAttribute(Qt::WA_QuitOnClose) && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen && type != Qt::Desktop;
}

bool LastWindowClose::isLast(const QWidget* window) {
    if (!endsTheRun(window)) {
        return false;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.cbegin(), windows.cend(), [window](const QWidget* other) {
        return other != window && other->isVisible() && endsTheRun(other);
    });
}

bool LastWindowClose::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || !watched->isWidgetType()) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    if (window == m_passing || !window->isVisible() || !QGuiApplication::quitOnLastWindowClosed() ||
        m_ending() || !isLast(window)) {
        return false;
    }
    // Mostly the save is done at once and this close goes on; a save that waits
    // or asks closes the window again later (a close cannot begin inside one).
    auto atOnce = std::make_shared<bool>(true);
    bool passes = false;
    m_save.request(QuitSave::Ending::closeLastWindow, window,
                   [this, atOnce, &passes, window = QPointer(window)] {
                       if (*atOnce) {
                           passes = true;
                       } else if (window != nullptr) {
                           m_passing = window;
                           window->close();
                           m_passing = nullptr;
                       }
                   });
    *atOnce = false;
    if (passes) {
        return false;
    }
    event->ignore();
    return true;
}

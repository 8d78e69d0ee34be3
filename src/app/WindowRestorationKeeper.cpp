#include "app/WindowRestorationKeeper.h"

#include "app/WindowRegistry.h"
#include "app/WindowRestoration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

WindowRestorationKeeper::WindowRestorationKeeper(WindowRegistry& registry,
                                                 const WindowRestoration& restoration,
                                                 QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_restoration(restoration) {
    m_pending.setSingleShot(true);
    m_pending.setInterval(delay);
    connect(&m_pending, &QTimer::timeout, this, [this] { m_restoration.record(m_registry); });
    // A window deleted without closing first (it shows no Hide) leaves the
    // registry as it goes.
    connect(&m_registry, &WindowRegistry::windowCreated, this, [this](QMainWindow* window) {
        connect(window, &QObject::destroyed, this, &WindowRestorationKeeper::changed);
    });
    // The whole application's events: the windows' own, and the Quit event,
    // which comes before QApplication closes the windows.
    QCoreApplication::instance()->installEventFilter(this);
    // Session managers ask for data (commitDataRequest, at a log-out), for
    // state (saveStateRequest), or both; either may be the last word before
    // the session ends.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                &WindowRestorationKeeper::recordNow);
        connect(gui, &QGuiApplication::saveStateRequest, this, &WindowRestorationKeeper::recordNow);
    }
}

WindowRestorationKeeper::~WindowRestorationKeeper() {
    if (isPending() && !m_stopped) {
        m_restoration.record(m_registry);
    }
}

void WindowRestorationKeeper::recordNow() {
    if (m_stopped) {
        return;
    }
    m_pending.stop();
    m_restoration.record(m_registry);
}

void WindowRestorationKeeper::recordAndStop() {
    recordNow();
    m_stopped = true;
}

void WindowRestorationKeeper::changed() {
    // Not restarted by later changes: a window dragged about is still
    // recorded within the delay.
    if (!m_stopped && !m_pending.isActive()) {
        m_pending.start();
    }
}

bool WindowRestorationKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Quit:
        if (watched == QCoreApplication::instance()) {
            recordAndStop();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            m_registry.windows().contains(qobject_cast<QMainWindow*>(watched))) {
            changed();
        }
        break;
    default:
        break;
    }
    return false;
}

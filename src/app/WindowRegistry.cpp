/*
 * Opens every window through one factory map per kind, keyed by identifier or by group and value.
 * It keeps three views of the open windows: m_open by key, m_openOrder by age, and m_lastActive.
 * open() fills all three, and the destroyed signal empties them again through forget(). An event
 * filter follows activation so that lastActiveWindow() can name the window the user used last.
 */
#include "app/WindowRegistry.h"

#include <QEvent>

WindowRegistry::WindowRegistry(QObject* parent)
    : QObject(parent) {}

WindowRegistry::~WindowRegistry() {
    // Each delete emits destroyed, and forget() then removes that window from m_openOrder. Without
    // that removal the loop would delete the same window forever.
    while (!m_openOrder.isEmpty()) {
        delete m_openOrder.last();
    }
}

void WindowRegistry::registerWindow(const QString& identifier, WindowFactory factory) {
    // Registering again under the same name replaces the factory. Windows already open are
    // unaffected.
    m_windowFactories[identifier] = std::move(factory);
}

void WindowRegistry::registerGroup(const QString& group, GroupWindowFactory factory) {
    m_groupFactories[group] = std::move(factory);
}

QMainWindow* WindowRegistry::openWindow(const QString& identifier) {
    const auto factory = m_windowFactories.find(identifier);
    if (factory == m_windowFactories.end()) {
        return nullptr;
    }
    return open(Key{false, identifier, {}}, factory->second);
}

QMainWindow* WindowRegistry::openGroupWindow(const QString& group, const QString& value) {
    const auto factory = m_groupFactories.find(group);
    if (factory == m_groupFactories.end()) {
        return nullptr;
    }
    // The lambda captures by reference; open() calls it before returning, while value and factory
    // are still alive.
    return open(Key{true, group, value}, [&] { return factory->second(value); });
}

QMainWindow* WindowRegistry::open(const Key& key, const std::function<QMainWindow*()>& make) {
    // An open key never calls the factory, so a window exists at most once per key.
    if (QMainWindow* existing = find(key)) {
        bringForward(existing);
        return existing;
    }
    QMainWindow* window = make();
    if (window == nullptr) {
        return nullptr;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_open[key] = window;
    m_openOrder.append(window);
    // A new window counts as last active before any activation event reaches the filter.
    m_lastActive = window;
    window->installEventFilter(this);
    // The key is captured by value, because forget() runs after the window's own part is gone.
    connect(window, &QObject::destroyed, this,
            [this, key](QObject* destroyed) { forget(key, destroyed); });
    // Handlers run before show(), so the menu bar and any restored geometry are in place at first
    // display.
    emit windowCreated(window);
    window->show();
    bringForward(window);
    return window;
}

QMainWindow* WindowRegistry::find(const Key& key) const {
    const auto it = m_open.find(key);
    return it != m_open.end() ? it->second : nullptr;
}

void WindowRegistry::forget(const Key& key, const QObject* window) {
    m_open.erase(key);
    m_openOrder.removeIf([window](const QObject* open) { return open == window; });
    if (static_cast<const QObject*>(m_lastActive) == window) {
        m_lastActive = nullptr;
    }
}

QMainWindow* WindowRegistry::window(const QString& identifier) const {
    return find(Key{false, identifier, {}});
}

QMainWindow* WindowRegistry::groupWindow(const QString& group, const QString& value) const {
    return find(Key{true, group, value});
}

QList<QMainWindow*> WindowRegistry::windows() const {
    return m_openOrder;
}

QMainWindow* WindowRegistry::lastActiveWindow() const {
    if (m_lastActive != nullptr) {
        return m_lastActive;
    }
    return m_openOrder.isEmpty() ? nullptr : m_openOrder.last();
}

bool WindowRegistry::bringLastActiveForward() {
    QMainWindow* window = lastActiveWindow();
    if (window == nullptr) {
        return false;
    }
    bringForward(window);
    return true;
}

void WindowRegistry::bringForward(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (auto* window = qobject_cast<QMainWindow*>(watched)) {
            m_lastActive = window;
        }
    }
    // Returning false never consumes an event; the filter only observes it.
    return false;
}

QList<WindowRegistry::OpenWindow> WindowRegistry::openWindows() const {
    QList<OpenWindow> open;
    // m_openOrder gives the oldest-first order. The key is found by searching m_open for the same
    // window pointer.
    for (QMainWindow* window : m_openOrder) {
        for (const auto& [key, keyed] : m_open) {
            if (window != nullptr && keyed == window) {
                open.append(OpenWindow{key.isGroup, key.name, key.value, window});
                break;
            }
        }
    }
    return open;
}

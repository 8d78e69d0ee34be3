#include "app/WindowRegistry.h"

#include <QEvent>

WindowRegistry::WindowRegistry(QObject* parent)
    : QObject(parent) {}

WindowRegistry::~WindowRegistry() {
    const auto open = m_openOrder;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        delete it->data();
    }
}

void WindowRegistry::registerWindow(const QString& identifier, WindowFactory factory) {
    m_windowFactories[identifier] = std::move(factory);
}

void WindowRegistry::registerGroup(const QString& group, GroupWindowFactory factory) {
    m_groupFactories[group] = std::move(factory);
}

bool WindowRegistry::hasWindow(const QString& identifier) const {
    return m_windowFactories.contains(identifier);
}

bool WindowRegistry::hasGroup(const QString& group) const {
    return m_groupFactories.contains(group);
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
    return open(Key{true, group, value}, [&] { return factory->second(value); });
}

QMainWindow* WindowRegistry::open(const Key& key, const std::function<QMainWindow*()>& make) {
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
    m_lastActive = window;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, key] {
        m_open.erase(key);
        // isNull(), not a comparison: that casts the dying QWidget to QMainWindow.
        m_openOrder.removeIf([](const QPointer<QMainWindow>& open) { return open.isNull(); });
    });
    emit windowCreated(window);
    window->show();
    bringForward(window);
    return window;
}

QMainWindow* WindowRegistry::find(const Key& key) const {
    const auto it = m_open.find(key);
    return it != m_open.end() ? it->second.data() : nullptr;
}

QMainWindow* WindowRegistry::window(const QString& identifier) const {
    return find(Key{false, identifier, {}});
}

QMainWindow* WindowRegistry::groupWindow(const QString& group, const QString& value) const {
    return find(Key{true, group, value});
}

QList<QMainWindow*> WindowRegistry::windows() const {
    QList<QMainWindow*> windows;
    for (const auto& window : m_openOrder) {
        if (window != nullptr) {
            windows.append(window);
        }
    }
    return windows;
}

QMainWindow* WindowRegistry::lastActiveWindow() const {
    if (m_lastActive != nullptr) {
        return m_lastActive;
    }
    const auto open = windows();
    return open.isEmpty() ? nullptr : open.last();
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
    return false;
}

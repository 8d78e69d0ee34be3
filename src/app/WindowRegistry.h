// The only way windows are opened: single windows by identifier ("Devices"),
// group windows by group and value ("Read Request Results" and a serialised
// ReadRequestWindowID). At most one window exists per key; asking for an open
// key brings its window forward. Windows are deleted when closed and leave the
// registry then.
//
//     registry.registerWindow("Devices", [&] { return new Devices(context); });
//     registry.registerGroup("Write Request Panel", [&](const QString& value) {
//         return new WriteRequestWindow(context, engine, QUuid(value));
//     });
//     registry.openWindow("Devices");
//     registry.openGroupWindow("Write Request Panel", panelID.toString(QUuid::WithoutBraces));
//
// A factory returns a new, hidden QMainWindow (or nullptr to open nothing);
// the registry makes it delete itself on close, lets windowCreated() handlers
// finish it (the menu bar), and shows it.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <tuple>
#include <utility>

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    using WindowFactory = std::function<QMainWindow*()>;
    using GroupWindowFactory = std::function<QMainWindow*(const QString& value)>;

    explicit WindowRegistry(QObject* parent = nullptr);
    // Deletes the windows still open, newest first.
    ~WindowRegistry() override;

    void registerWindow(const QString& identifier, WindowFactory factory);
    void registerGroup(const QString& group, GroupWindowFactory factory);

    // Opens the window or brings the open one forward. nullptr for an
    // unregistered identifier or group, or when the factory made nothing.
    QMainWindow* openWindow(const QString& identifier);
    QMainWindow* openGroupWindow(const QString& group, const QString& value);

    // The open window of a key, or nullptr.
    QMainWindow* window(const QString& identifier) const;
    QMainWindow* groupWindow(const QString& group, const QString& value) const;
    // Every open window, oldest first.
    QList<QMainWindow*> windows() const;

    // An open window with the key it was opened under.
    struct OpenWindow {
        bool isGroup = false;
        // The identifier of a single window, the group of a group window.
        QString name;
        // A group window's value; empty for a single window.
        QString value;
        QMainWindow* window = nullptr;
    };
    // Every open window with its key, oldest first.
    QList<OpenWindow> openWindows() const;

    // The open window that was active last (else the newest), or nullptr.
    QMainWindow* lastActiveWindow() const;
    // Brings the last active window forward; false when no window is open.
    bool bringLastActiveForward();

    // Restores a minimised window (keeping it maximised or full-screen if it
    // was), raises it and gives it the focus.
    static void bringForward(QWidget* window);

signals:
    // A new window, before it is first shown.
    void windowCreated(QMainWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        bool isGroup = false;
        QString name;
        QString value;
        bool operator<(const Key& other) const {
            return std::tie(isGroup, name, value) <
                   std::tie(other.isGroup, other.name, other.value);
        }
    };

    QMainWindow* open(const Key& key, const std::function<QMainWindow*()>& make);
    QMainWindow* find(const Key& key) const;
    // Forgets a window as it is destroyed. Compares plain QObject addresses:
    // the window's own part is gone by then.
    void forget(const Key& key, const QObject* window);

    std::map<QString, WindowFactory> m_windowFactories;
    std::map<QString, GroupWindowFactory> m_groupFactories;
    // Every entry is an open window: each leaves as it is destroyed.
    std::map<Key, QMainWindow*> m_open;
    QList<QMainWindow*> m_openOrder;
    QMainWindow* m_lastActive = nullptr;
};

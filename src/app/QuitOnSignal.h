#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals that end a desktop session (SIGTERM at log-out or
// shut-down, SIGHUP, SIGINT) into an ordinary quit of the event loop, so the
// windows' unsaved edits are stored as at any other quit instead of being lost
// with the process. The handler only writes a byte to a pipe; the quit runs on
// the main thread. Install once, before the store is opened; once the windows
// exist, setQuitHandler() makes the quit the application's own (which records
// the windows to restore before closing them).
class QuitOnSignal : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // What a signal runs in place of QCoreApplication::quit().
    void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

private:
    void signalled();

    QSocketNotifier* notifier = nullptr;
    std::function<void()> quitHandler;
};

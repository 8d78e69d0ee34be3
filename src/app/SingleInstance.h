#pragma once

#include "app/InstanceLock.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

// One running instance per data folder, whatever the environment of each
// launch. The first launch holds an InstanceLock beside the store for its
// whole run (the kernel drops it when the process ends, however it ends) and
// listens on a local socket in its runtime folder (XDG_RUNTIME_DIR, else the
// temporary folder), named after the data folder. It writes the socket's path
// into the lock file, so a later launch with another runtime folder still
// finds it. A later launch finds the lock held, asks the running instance to
// bring a window forward and waits for its answer; it never touches the store.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This process is the running instance; activationRequested() follows
        // each later launch.
        claimed,
        // Another process holds the lock: call handOver() and end.
        otherInstanceRunning,
        // The lock cannot be taken (the data folder cannot be made or written,
        // no file descriptor is left); errorString() says why. The store must
        // not be opened: another instance may be using it.
        unavailable,
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and, once it is held, starts listening.
    Claim claim();
    // Why claim() answered unavailable.
    QString errorString() const { return error; }

    // Asks the running instance to bring a window forward. Asynchronous:
    // handOverFinished() reports whether it acknowledged the request within
    // five seconds. The running instance may still be starting (not yet
    // listening, or busy opening its store), so a missing server is retried
    // and the answer awaited until then; a stopped or hung instance never
    // answers and the hand-over fails.
    void handOver();

    QString lockFilePath() const { return lock.path(); }
    // Where this process listens, or would listen if it ran.
    QString serverPath() const { return socketPath; }

signals:
    void activationRequested();
    void handOverFinished(bool delivered);

private:
    void acceptConnections();
    void connectToRunningInstance();
    void dropClient();
    void finishHandOver(bool delivered);

    QString dataFolder;
    QString socketPath;
    QString error;
    InstanceLock lock;
    QLocalServer* server = nullptr;
    QLocalSocket* client = nullptr;
    QTimer* handOverDeadline = nullptr;
    QTimer* reconnectDelay = nullptr;
    QByteArray answer;
    bool handOverDone = false;
};

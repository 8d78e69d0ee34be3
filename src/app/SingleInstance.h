#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

// One running instance per user data folder. The first launch holds a lock
// file for its whole run and listens on a local socket; a later launch finds
// the lock held, asks the running instance through the socket to bring a
// window forward and then ends without touching the store. Both files live
// in the user's runtime folder (XDG_RUNTIME_DIR, else the temporary folder),
// named after a hash of the data folder, so each data folder has its own pair.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This process is the running instance; activationRequested() follows
        // each later launch.
        claimed,
        // Another live process holds the lock: call handOver() and end.
        otherInstanceRunning,
        // The lock file could not be made (e.g. the folder is not writable);
        // the process runs unguarded.
        unavailable,
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (clearing one left by a crashed instance) and, once it
    // is held, removes any stale socket file and starts listening.
    Claim claim();

    // Asks the running instance to bring a window forward. Asynchronous:
    // handOverFinished() reports whether it got the request. The running
    // instance may still be between taking the lock and listening, so a
    // missing server is retried for a short while.
    void handOver();

    QString lockFilePath() const { return lockPath; }
    QString serverPath() const { return socketPath; }

signals:
    void activationRequested();
    void handOverFinished(bool delivered);

private:
    void acceptConnections();
    void connectToRunningInstance();
    void finishHandOver(bool delivered);

    QString lockPath;
    QString socketPath;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
    QLocalSocket* client = nullptr;
    QTimer* handOverDeadline = nullptr;
    bool handOverDone = false;
};

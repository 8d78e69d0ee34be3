#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

const QByteArray activateMessage = QByteArrayLiteral("activate\n");
constexpr int handOverTimeoutMs = 5000;
constexpr int reconnectDelayMs = 50;

QString runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString base =
        runtimeFolder() + QStringLiteral("/ModbusQuillon-") + QString::fromLatin1(hash);
    lockPath = base + QStringLiteral(".lock");
    socketPath = base + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    lock = std::make_unique<QLockFile>(lockPath);
    // Never stale by age: a lock is stale only when its process is gone,
    // which QLockFile checks by the process id it holds.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        const QLockFile::LockError error = lock->error();
        lock.reset();
        if (error == QLockFile::LockFailedError)
            return Claim::otherInstanceRunning;
        qWarning("ModbusQuillon: cannot create the instance lock %s; running unguarded",
                 qPrintable(lockPath));
        return Claim::unavailable;
    }
    acceptConnections();
    return Claim::claimed;
}

void SingleInstance::acceptConnections() {
    // We hold the lock, so a socket file here is left over from a crashed
    // instance and nobody listens on it.
    QLocalServer::removeServer(socketPath);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->bytesAvailable() < activateMessage.size())
                    return;
                const bool activate = peer->read(activateMessage.size()) == activateMessage;
                peer->disconnectFromServer();
                if (activate)
                    emit activationRequested();
            });
        }
    });
    if (!server->listen(socketPath))
        qWarning("ModbusQuillon: cannot listen on %s: %s", qPrintable(socketPath),
                 qPrintable(server->errorString()));
}

void SingleInstance::handOver() {
    handOverDone = false;
    handOverDeadline = new QTimer(this);
    handOverDeadline->setSingleShot(true);
    connect(handOverDeadline, &QTimer::timeout, this, [this] { finishHandOver(false); });
    handOverDeadline->start(handOverTimeoutMs);

    client = new QLocalSocket(this);
    connect(client, &QLocalSocket::connected, this, [this] { client->write(activateMessage); });
    connect(client, &QLocalSocket::bytesWritten, this, [this] {
        if (client->bytesToWrite() == 0)
            client->disconnectFromServer();
    });
    // The running instance reads the request and closes its end.
    connect(client, &QLocalSocket::disconnected, this, [this] { finishHandOver(true); });
    connect(client, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        if (e == QLocalSocket::PeerClosedError)
            return; // followed by disconnected()
        if (e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError) {
            QTimer::singleShot(reconnectDelayMs, this, &SingleInstance::connectToRunningInstance);
            return;
        }
        finishHandOver(false);
    });
    connectToRunningInstance();
}

void SingleInstance::connectToRunningInstance() {
    if (handOverDone)
        return;
    client->abort();
    client->connectToServer(socketPath);
}

void SingleInstance::finishHandOver(bool delivered) {
    if (handOverDone)
        return;
    handOverDone = true;
    handOverDeadline->stop();
    emit handOverFinished(delivered);
}

#include "app/SingleInstance.h"

#include "logging/FileProblem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

const QByteArray activateMessage = QByteArrayLiteral("activate\n");
const QByteArray acknowledgeMessage = QByteArrayLiteral("activated\n");
constexpr int handOverTimeoutMs = 5000;
constexpr int reconnectDelayMs = 50;
// The longest path a local socket address holds (sun_path, with its NUL).
constexpr qsizetype maxSocketPath = 107;

QString runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::tempPath();
}

QString lockFileIn(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder) + QStringLiteral("/ModbusQuillon.lock");
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , dataFolder(QDir::cleanPath(dataFolder))
    , lock(lockFileIn(dataFolder)) {
    const QByteArray hash =
        QCryptographicHash::hash(this->dataFolder.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    socketPath = runtimeFolder() + QStringLiteral("/ModbusQuillon-") + QString::fromLatin1(hash) +
                 QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    if (!QDir().mkpath(dataFolder)) {
        error = FileProblem::cannotCreateFolder(dataFolder);
        return Claim::unavailable;
    }
    switch (lock.tryAcquire()) {
    case InstanceLock::Result::heldByAnother:
        return Claim::otherInstanceRunning;
    case InstanceLock::Result::failed:
        error = lock.errorString();
        return Claim::unavailable;
    case InstanceLock::Result::acquired:
        break;
    }
    acceptConnections();
    return Claim::claimed;
}

void SingleInstance::acceptConnections() {
    // We hold the lock, so a socket file here is left over from an instance
    // that was killed, and nobody listens on it.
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
                if (activate) {
                    // Acknowledged only once acted on: the later launch reports
                    // success only when this instance really came forward.
                    emit activationRequested();
                    peer->write(acknowledgeMessage);
                }
                peer->disconnectFromServer();
            });
        }
    });
    if (!server->listen(socketPath)) {
        qWarning("ModbusQuillon: cannot listen on %s: %s", qPrintable(socketPath),
                 qPrintable(server->errorString()));
        lock.writeNote({});
        return;
    }
    // Later launches may have another runtime folder: they read the way here
    // from the lock file.
    lock.writeNote(QFile::encodeName(socketPath));
}

void SingleInstance::handOver() {
    handOverDone = false;
    handOverDeadline = new QTimer(this);
    handOverDeadline->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the running instance gets its
    // whole five seconds.
    handOverDeadline->setTimerType(Qt::PreciseTimer);
    connect(handOverDeadline, &QTimer::timeout, this, [this] { finishHandOver(false); });
    handOverDeadline->start(handOverTimeoutMs);
    reconnectDelay = new QTimer(this);
    reconnectDelay->setSingleShot(true);
    reconnectDelay->setInterval(reconnectDelayMs);
    connect(reconnectDelay, &QTimer::timeout, this, &SingleInstance::connectToRunningInstance);
    connectToRunningInstance();
}

void SingleInstance::connectToRunningInstance() {
    if (handOverDone)
        return;
    dropClient();
    // A socket per attempt: nothing of an earlier one can reach this one.
    client = new QLocalSocket(this);
    connect(client, &QLocalSocket::connected, this, [this] { client->write(activateMessage); });
    connect(client, &QLocalSocket::readyRead, this, [this] {
        answer += client->readAll();
        if (answer.startsWith(acknowledgeMessage))
            finishHandOver(true);
    });
    // Refused, not there yet, or closed before the answer (an instance that
    // was quitting): try again until the deadline.
    connect(client, &QLocalSocket::disconnected, reconnectDelay, qOverload<>(&QTimer::start));
    connect(client, &QLocalSocket::errorOccurred, reconnectDelay, qOverload<>(&QTimer::start));
    answer.clear();
    // The running instance's own path when its note can be read, else where
    // it listens when its environment matches this one.
    QString path = QFile::decodeName(InstanceLock::readNote(lock.path()));
    if (!QDir::isAbsolutePath(path) || path.size() > maxSocketPath || path.contains(QChar()))
        path = socketPath;
    client->connectToServer(path);
}

void SingleInstance::dropClient() {
    if (client == nullptr)
        return;
    client->disconnect(this);
    client->disconnect(reconnectDelay);
    client->abort();
    client->deleteLater();
    client = nullptr;
}

void SingleInstance::finishHandOver(bool delivered) {
    if (handOverDone)
        return;
    handOverDone = true;
    handOverDeadline->stop();
    reconnectDelay->stop();
    dropClient();
    emit handOverFinished(delivered);
}

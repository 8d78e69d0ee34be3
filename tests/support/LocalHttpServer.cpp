/*
 * Answers each connection once with the response set at that moment. Each accepted socket collects
 * its bytes until the header block ends, then gets the headers and the body, either at once or one
 * byte per timer tick, and the connection is closed.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket* socket) {
    // A request can arrive over several reads, so the bytes so far are kept on the socket as a
    // property.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // A blank line ends the headers. Once a connection is answered, later bytes on it are ignored,
    // so each connection counts as one request.
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) {
        return;
    }
    socket->setProperty("answered", true);
    ++m_requests;
    m_lastRequest = request;
    if (m_response.silent) {
        return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_response.status) + " Status\r\n";
    answer += "Content-Type: application/json\r\nConnection: close\r\n";
    if (m_response.announceLength) {
        answer += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
    }
    answer += "\r\n";
    if (m_response.trickle.count() == 0) {
        socket->write(answer + m_response.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(answer);
    auto* timer = new QTimer(socket);
    // The body is copied into the lambda, so a later setResponse does not change a trickle already
    // running. The timer is a child of the socket and goes with it. For "{}", ticks write '{' and
    // '}', and the third tick disconnects.
    connect(timer, &QTimer::timeout, socket, [socket, body = m_response.body, sent = 0]() mutable {
        if (sent == body.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(sent++, 1));
    });
    timer->start(m_response.trickle);
}

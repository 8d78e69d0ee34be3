// A one-page HTTP server on 127.0.0.1 for tests of code that fetches over
// HTTP. It answers every request with the response set, runs on the test's
// event loop, and counts what it was asked.
//
//     LocalHttpServer server;
//     server.setResponse({.status = 200, .body = R"({"version":"1.2"})"});
//     checker.check(server.url());
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray body{};
        // Sends a Content-Length header (else the body ends with the connection).
        bool announceLength = true;
        // Reads the request and never answers.
        bool silent = false;
        // When set, the body goes one byte at a time with this pause between.
        std::chrono::milliseconds trickle{0};
    };

    LocalHttpServer();

    void setResponse(Response response) { m_response = std::move(response); }
    // The address of a page on the server.
    QUrl url(const QString& path = QStringLiteral("/version.json")) const;
    // Requests received, and the request line and headers of the last one.
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_lastRequest; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Response m_response;
    int m_requests = 0;
    QByteArray m_lastRequest;
};

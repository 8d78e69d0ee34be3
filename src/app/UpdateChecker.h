// Asks the update feed for the newest version and compares it with the
// running one. The feed is a small JSON document:
//
//     {"version": "1.2.0", "page": "https://modbusquillon.org/download/"}
//
// The checker only reads it: it never downloads or runs anything. An address
// that is not http or https, an unreachable or failing server, a transfer
// that does not end in time, a document that is too large or cannot be read, or a
// version or page that is not valid all end as a failure, never as "up to
// date". Asynchronous, on the main thread; finished() reports each check once.
#pragma once

#include "app/UpdateCheckResult.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVersionNumber>

#include <chrono>

class QNetworkAccessManager;

class UpdateChecker : public QObject {
    Q_OBJECT

public:
    // Larger documents are refused: the real one is a few dozen bytes.
    static constexpr qint64 maximumDocumentSize = 64 * 1024;
    static constexpr std::chrono::milliseconds defaultTransferTimeout{20000};

    explicit UpdateChecker(QString currentVersion, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Starts a check of the document at `feed`, the address as the user
    // wrote it (a failure quotes it so); finished() follows, at the earliest
    // from the event loop. A check still running is abandoned without a
    // report.
    void check(const QString& feed);
    void check(const QUrl& feed) { check(feed.toString()); }
    // Abandons the running check; no report follows.
    void cancel();
    bool isChecking() const { return m_reply != nullptr; }

    // The longest a whole check may take, from the request to the last byte.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // The outcome of a version document for the running version.
    static UpdateCheckResult evaluate(const QByteArray& document, const QString& currentVersion);

signals:
    void finished(const UpdateCheckResult& result);

private:
    // Why the checker itself ended a transfer.
    enum class Abort { none, tooLarge, timedOut };

    void replyFinished(QNetworkReply* reply);
    void abortReply(Abort why);
    void report(const UpdateCheckResult& result);

    QString m_currentVersion;
    std::chrono::milliseconds m_timeout = defaultTransferTimeout;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    // Ends a check that takes too long, however slowly data still arrives.
    QTimer* m_deadline;
    Abort m_abort = Abort::none;
};

/*
 * Fetches a JSON feed over http or https and turns it into one UpdateCheckResult, which finished()
 * emits from the event loop for every outcome. check() cancels any earlier request, checks the
 * address, then starts a GET under a deadline timer and size limits. An abort records its reason
 * in m_abort so that replyFinished() can report it. Otherwise replyFinished() checks the HTTP
 * status, network error and size before evaluate() compares the feed's version with this copy's.
 */
#include "app/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// A version of digits and dots only ("1.2", "1.10.3"), without trailing
// zeros, so that "1.2" and "1.2.0" are the same version.
std::optional<QVersionNumber> strictVersion(const QString& text) {
    // fromString sets suffix to the index where parsing stopped; anything left over, as in
    // "1.2beta", means the text is not a strict version.
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    if (version.isNull() || suffix != text.size()) {
        return std::nullopt;
    }
    return version.normalized();
}

UpdateCheckResult tooLarge() {
    return UpdateCheckResult::failure(QStringLiteral("The update information is larger than %1 KB.")
                                          .arg(UpdateChecker::maximumDocumentSize / 1024));
}

QString unreadable(const QString& why) {
    return QStringLiteral("The update information could not be read: ") + why;
}

} // namespace

UpdateChecker::UpdateChecker(QString currentVersion, QObject* parent)
    : QObject(parent)
    , m_currentVersion(std::move(currentVersion))
    , m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { abortReply(Abort::timedOut); });
}

UpdateChecker::~UpdateChecker() {
    cancel();
}

void UpdateChecker::check(const QString& address) {
    cancel();
    if (address.isEmpty()) {
        // Reported from the event loop like every other outcome.
        QTimer::singleShot(0, this, [this] {
            report(UpdateCheckResult::failure(QStringLiteral("No update address is set.")));
        });
        return;
    }
    const QUrl feed(address, QUrl::StrictMode);
    if (!isWebAddress(feed)) {
        QTimer::singleShot(0, this, [this, address] {
            report(
                UpdateCheckResult::failure(QStringLiteral("The update address \"") + address +
                                           QStringLiteral("\" is not an http or https address.")));
        });
        return;
    }
    if (m_network == nullptr) {
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(feed);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("ModbusQuillon/") + m_currentVersion);
    request.setRawHeader("Accept", "application/json");
    // AlwaysNetwork keeps a cached copy from standing in for the server's current answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Reset before the request starts, so a reason left by an earlier reply does not apply to this
    // one.
    m_abort = Abort::none;
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    m_deadline->start(m_timeout);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // The announced length stops an oversized document before its body arrives; a reply
        // without the header passes here and is caught by the readyRead check.
        if (length.isValid() && length.toLongLong() > maximumDocumentSize) {
            abortReply(Abort::tooLarge);
        }
    });
    // Counts what arrives (after any decompression), not what was announced.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Nothing is read until the reply finishes, so bytesAvailable() is everything received so
        // far.
        if (reply->bytesAvailable() > maximumDocumentSize) {
            abortReply(Abort::tooLarge);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void UpdateChecker::cancel() {
    m_deadline->stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (reply != nullptr) {
        // Disconnected before abort(), so the finished() that the abort emits does not reach
        // replyFinished() and report a cancelled check.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateChecker::abortReply(Abort why) {
    // The first reason wins: a timeout after the size limit already aborted the reply changes
    // nothing, and neither does a second oversized chunk.
    if (m_reply == nullptr || m_abort != Abort::none) {
        return;
    }
    m_abort = why;
    m_reply->abort();
}

void UpdateChecker::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply) {
        return;
    }
    m_reply = nullptr;
    m_deadline->stop();

    // An aborted reply finishes with an error, so the recorded reason is reported before the error
    // is looked at.
    switch (m_abort) {
    case Abort::none:
        break;
    case Abort::tooLarge:
        report(tooLarge());
        return;
    case Abort::timedOut:
        report(UpdateCheckResult::failure(
            QStringLiteral("The update server did not answer within %1 seconds.")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count())));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the network error, so a 404 reads as HTTP status 404 rather than as an
    // unreachable server; a reply with no HTTP status has an invalid attribute and skips this.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        report(UpdateCheckResult::failure(
            QStringLiteral("The update server answered with HTTP status %1.").arg(status.toInt())));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        report(UpdateCheckResult::failure(
            QStringLiteral("The update server could not be reached: ") + reply->errorString()));
        return;
    }
    const QByteArray document = reply->readAll();
    if (document.size() > maximumDocumentSize) {
        report(tooLarge());
        return;
    }
    report(evaluate(document, m_currentVersion));
}

void UpdateChecker::report(const UpdateCheckResult& result) {
    emit finished(result);
}

UpdateCheckResult UpdateChecker::evaluate(const QByteArray& document,
                                          const QString& currentVersion) {
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) {
        return UpdateCheckResult::failure(unreadable(QStringLiteral("it is not a JSON object.")));
    }
    const QJsonObject object = json.object();
    const QJsonValue versionValue = object.value(QLatin1String("version"));
    const auto latest =
        versionValue.isString() ? strictVersion(versionValue.toString()) : std::nullopt;
    if (!latest) {
        return UpdateCheckResult::failure(unreadable(QStringLiteral("it names no valid version.")));
    }
    const auto current = strictVersion(currentVersion);
    if (!current) {
        return UpdateCheckResult::failure(
            QStringLiteral("The version of this copy (\"%1\") cannot be compared.")
                .arg(currentVersion));
    }
    UpdateCheckResult result;
    result.latestVersion = versionValue.toString();
    // A feed version equal to or older than this copy's counts as up to date; feed "1.2.0" against
    // "1.2" compares equal after normalizing.
    if (QVersionNumber::compare(*latest, *current) <= 0) {
        result.outcome = UpdateCheckResult::Outcome::upToDate;
        return result;
    }
    // The page is read only when a newer version is named, so an up-to-date feed needs no page.
    const QJsonValue pageValue = object.value(QLatin1String("page"));
    const QUrl page(pageValue.toString(), QUrl::StrictMode);
    if (!pageValue.isString() || !isWebAddress(page)) {
        return UpdateCheckResult::failure(
            unreadable(QStringLiteral("it names no http or https page for the new version.")));
    }
    result.outcome = UpdateCheckResult::Outcome::updateAvailable;
    result.page = page;
    return result;
}

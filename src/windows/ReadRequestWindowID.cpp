/*
 * Converts a results window's name to and from compact JSON. fromJson accepts only an object whose
 * "requestID" string parses as a non-nil UUID in the bare 36-character form.
 */
#include "windows/ReadRequestWindowID.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString key = QStringLiteral("requestID");

} // namespace

QString ReadRequestWindowID::toJson() const {
    // Always written in upper case without braces, so the text of a value does not depend on how
    // its UUID was first written.
    const QJsonObject object{{key, requestID.toString(QUuid::WithoutBraces).toUpper()}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<ReadRequestWindowID> ReadRequestWindowID::fromJson(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (!object.value(key).isString()) {
        return std::nullopt;
    }
    const QString text = object.value(key).toString();
    // QUuid::fromString also accepts the braced 38-character form; the size check below turns that
    // form away.
    const QUuid requestID = QUuid::fromString(text);
    // The 36-character form as written; the nil UUID is no Request's.
    if (requestID.isNull() || text.size() != 36) {
        return std::nullopt;
    }
    return ReadRequestWindowID{requestID};
}

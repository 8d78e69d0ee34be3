#include "fields/IPUtils.h"

#include <QRegularExpression>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

bool inetPtonAccepts(int family, const QString& text) {
    // inet_pton reads up to the first NUL, so a text with one inside would
    // pass on what comes before it.
    if (text.contains(QChar(u'\0'))) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    in6_addr address{};
    return inet_pton(family, bytes.constData(), &address) == 1;
}

} // namespace

bool IPUtils::isValidIPv4(const QString& text) {
    return inetPtonAccepts(AF_INET, text);
}

bool IPUtils::isValidIPv6(const QString& text) {
    return inetPtonAccepts(AF_INET6, text);
}

ValidateNetEndpointResult IPUtils::validate(const QString& text) {
    if (isValidIPv4(text)) {
        return {true, IPDeviceIDTypeenum::IPv4};
    }
    if (isValidIPv6(text)) {
        return {true, IPDeviceIDTypeenum::IPv6};
    }
    static const QRegularExpression hostName(
        R"(^([a-zA-Z0-9]([a-zA-Z0-9\-]{0,61}[a-zA-Z0-9])?\.)+[a-zA-Z]{2,}$)");
    // "$" also matches before a final line break; the name must reach the
    // very end of the text.
    const QRegularExpressionMatch match = hostName.match(text);
    if (match.hasMatch() && match.capturedEnd() == text.size()) {
        return {true, IPDeviceIDTypeenum::FQDN};
    }
    return {false, IPDeviceIDTypeenum::Invalid};
}

QString IPUtils::whyInvalid(const QString& text) {
    if (validate(text).isValid) {
        return {};
    }
    if (text.isEmpty()) {
        return QStringLiteral("No host entered.");
    }
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) {
        return QStringLiteral("Contains a blank or a line break.");
    }
    return QStringLiteral("Neither an IP address nor a host name.");
}

/*
 * Writes identifiers as upper-case 36-character text, and reads back only text of exactly that
 * shape by checking each position before QUuid parses it.
 */
#include "model/UuidText.h"

namespace {

bool isHyphenAt(qsizetype index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString UuidText::format(const QUuid& identifier) {
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> UuidText::parse(QStringView text) {
    if (text.size() != length) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < length; ++i) {
        // Every position is checked, so any text that reaches QUuid::fromString already has
        // hyphens only at 8, 13, 18 and 23 and hex digits elsewhere.
        const bool ok = isHyphenAt(i) ? text[i] == u'-' : isHexDigit(text[i]);
        if (!ok) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

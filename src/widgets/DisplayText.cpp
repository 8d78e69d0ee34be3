#include "widgets/DisplayText.h"

#include <QStringView>

#include <algorithm>

namespace {

// The ASCII names of the C0 controls, then DEL. (Their control pictures,
// U+2400 onwards, are missing from the common fonts and would show as boxes.)
constexpr const char* asciiControlNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                             "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                             "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                             "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
constexpr char32_t deleteCharacter = 0x7F;

bool isShownAsCodePoint(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) ||     // C1 controls
           c == 0x061C ||                  // ARABIC LETTER MARK
           c == 0x200E || c == 0x200F ||   // LEFT-TO-RIGHT and RIGHT-TO-LEFT MARK
           (c >= 0x2028 && c <= 0x202E) || // line and paragraph separators, embeddings, overrides
           (c >= 0x2066 && c <= 0x2069);   // isolates
}

// Whether the character can move the text around it.
bool turnsNeighbours(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

} // namespace

QString DisplayText::of(const QString& text) {
    const bool printableAscii = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (printableAscii) {
        return text;
    }
    QString shown;
    bool replaced = false;
    bool isolate = false;
    shown.reserve(text.size());
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c < 0x20) {
            shown.append(u'<' + QLatin1String(asciiControlNames[c]) + u'>');
            replaced = true;
        } else if (c == deleteCharacter) {
            shown.append(QStringLiteral("<DEL>"));
            replaced = true;
        } else if (isShownAsCodePoint(c)) {
            shown.append(QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
            replaced = true;
        } else {
            if (QChar::requiresSurrogates(c)) {
                shown.append(QChar(QChar::highSurrogate(c)));
                shown.append(QChar(QChar::lowSurrogate(c)));
            } else {
                shown.append(QChar(char16_t(c)));
            }
            isolate = isolate || turnsNeighbours(c);
        }
    }
    if (!replaced && !isolate) {
        return text;
    }
    return QChar(firstStrongIsolate) + shown + QChar(popDirectionalIsolate);
}

QString DisplayText::withoutIsolation(QString shown) {
    shown.remove(QChar(firstStrongIsolate));
    shown.remove(QChar(popDirectionalIsolate));
    return shown;
}

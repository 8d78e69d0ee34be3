// The one text form of a record identifier that leaves the program (drag
// payloads, log lines): 36 characters, hexadecimal digits in groups of 8, 4,
// 4, 4 and 12 joined by hyphens, letters in upper case. QUuid writes lower
// case in braces and reads braces, so neither direction is left to it.
#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

class UuidText {
public:
    static constexpr qsizetype length = 36;

    // "0F8FAD5B-D9CB-469F-A165-70867728950E"
    static QString format(const QUuid& identifier);

    // Exactly the 36-character form, letters in either case; nothing else
    // (no braces, blanks, URN prefix or missing hyphens).
    static std::optional<QUuid> parse(QStringView text);
};

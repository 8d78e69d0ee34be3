#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The log levels, most severe first. Stored and shown by their raw text
// ("EMERGENCY" ... "DEBUG").
enum class enumLogLevel { emergency, alert, critical, error, warning, notice, info, debug };

// Every level in declaration order.
inline constexpr std::array<enumLogLevel, 8> enumLogLevelAllCases{
    enumLogLevel::emergency, enumLogLevel::alert,  enumLogLevel::critical, enumLogLevel::error,
    enumLogLevel::warning,   enumLogLevel::notice, enumLogLevel::info,     enumLogLevel::debug};

// The raw text of a level; an out-of-range value gives "".
const char* enumLogLevelRawText(enumLogLevel level) noexcept;
QString enumLogLevelRawValue(enumLogLevel level);

// The level whose raw text is exactly `text` (case-sensitive), or none.
std::optional<enumLogLevel> enumLogLevelFromRawValue(QStringView text);

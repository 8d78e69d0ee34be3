/*
 * Converts between levels and their raw texts: by index into a table kept in declaration order,
 * and back by a search over every case.
 */
#include "logging/enumLogLevel.h"

namespace {

constexpr std::array<const char*, 8> rawTexts{"EMERGENCY", "ALERT",  "CRITICAL", "ERROR",
                                              "WARNING",   "NOTICE", "INFO",     "DEBUG"};

} // namespace

const char* enumLogLevelRawText(enumLogLevel level) noexcept {
    const auto index = static_cast<std::size_t>(level);
    // The index is the enumerator's position: warning gives 4, which gives "WARNING".
    return index < rawTexts.size() ? rawTexts[index] : "";
}

QString enumLogLevelRawValue(enumLogLevel level) {
    return QString::fromLatin1(enumLogLevelRawText(level));
}

std::optional<enumLogLevel> enumLogLevelFromRawValue(QStringView text) {
    // The comparison is exact and case-sensitive, so "warning" matches no level.
    for (const enumLogLevel level : enumLogLevelAllCases) {
        if (text == QLatin1String(enumLogLevelRawText(level)))
            return level;
    }
    return std::nullopt;
}

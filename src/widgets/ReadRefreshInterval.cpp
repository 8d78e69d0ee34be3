/*
 * Maps a stored count of seconds back to an interval, and each interval to its label.
 */
#include "widgets/ReadRefreshInterval.h"

// Linear search through `all`. For example, 60 gives oneMinute, while 3, 0 or a negative count
// gives nullopt. The int from rawValue is widened to int64 for the comparison, so a very large
// count cannot wrap onto a case.
std::optional<ReadRefreshInterval> ReadRefreshIntervals::fromRawValue(std::int64_t seconds) {
    for (const ReadRefreshInterval interval : all) {
        if (rawValue(interval) == seconds) {
            return interval;
        }
    }
    return std::nullopt;
}

QString ReadRefreshIntervals::label(ReadRefreshInterval interval) {
    // Every enumerator has its own case and there is no default, so a compiler can warn when an
    // interval is added without a label.
    switch (interval) {
    case ReadRefreshInterval::oneSecond:
        return QStringLiteral("1 second");
    case ReadRefreshInterval::twoSeconds:
        return QStringLiteral("2 seconds");
    case ReadRefreshInterval::fiveSeconds:
        return QStringLiteral("5 seconds");
    case ReadRefreshInterval::tenSeconds:
        return QStringLiteral("10 seconds");
    case ReadRefreshInterval::fifteenSeconds:
        return QStringLiteral("15 seconds");
    case ReadRefreshInterval::thirtySeconds:
        return QStringLiteral("30 seconds");
    case ReadRefreshInterval::oneMinute:
        return QStringLiteral("1 minute");
    case ReadRefreshInterval::twoMinutes:
        return QStringLiteral("2 minutes");
    case ReadRefreshInterval::fiveMinutes:
        return QStringLiteral("5 minutes");
    }
    // Reached only for a value that is not an enumerator, such as one cast from an unchecked int,
    // and it gives an empty string.
    return {};
}

// The periods at which a results window can repeat its read, in seconds, with
// their labels. The results window's picker and the Request form offer these.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

enum class ReadRefreshInterval : int {
    oneSecond = 1,
    twoSeconds = 2,
    fiveSeconds = 5,
    tenSeconds = 10,
    fifteenSeconds = 15,
    thirtySeconds = 30,
    oneMinute = 60,
    twoMinutes = 120,
    fiveMinutes = 300,
};

class ReadRefreshIntervals {
public:
    // Every case, in the order pickers list them.
    static constexpr std::array<ReadRefreshInterval, 9> all = {
        ReadRefreshInterval::oneSecond,      ReadRefreshInterval::twoSeconds,
        ReadRefreshInterval::fiveSeconds,    ReadRefreshInterval::tenSeconds,
        ReadRefreshInterval::fifteenSeconds, ReadRefreshInterval::thirtySeconds,
        ReadRefreshInterval::oneMinute,      ReadRefreshInterval::twoMinutes,
        ReadRefreshInterval::fiveMinutes};

    // The case with this many seconds, or none.
    static std::optional<ReadRefreshInterval> fromRawValue(std::int64_t seconds);
    static int rawValue(ReadRefreshInterval interval) { return static_cast<int>(interval); }
    static QString label(ReadRefreshInterval interval);
};

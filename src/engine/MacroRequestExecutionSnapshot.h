// One validated step of a Macro: the Request to run and the delay after it.
#pragma once

#include "engine/RequestExecutionSnapshot.h"

#include <cstdint>

struct MacroRequestExecutionSnapshot {
    RequestExecutionSnapshot request;
    std::int64_t delayPeriod = 0; // milliseconds, 0 or more, waited after the step

    friend bool operator==(const MacroRequestExecutionSnapshot&,
                           const MacroRequestExecutionSnapshot&) = default;
};

// The result of one Read Device Identification request: both categories.
#pragma once

#include "engine/DeviceIdentificationCategoryOutcome.h"

#include <string>

struct DeviceIdentificationExecutionResult {
    DeviceIdentificationCategoryOutcome basic;   // category 0x01, objects 0x00 to 0x02
    DeviceIdentificationCategoryOutcome regular; // category 0x02, objects 0x03 to 0x06

    // Both categories were read to their end.
    bool isSuccess() const {
        return basic.is<DeviceIdentificationCategoryOutcome::Success>() &&
               regular.is<DeviceIdentificationCategoryOutcome::Success>();
    }

    friend bool operator==(const DeviceIdentificationExecutionResult&,
                           const DeviceIdentificationExecutionResult&) = default;
};

std::string describe(const DeviceIdentificationExecutionResult& result);

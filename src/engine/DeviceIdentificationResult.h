// What was collected of one identification category.
#pragma once

#include "engine/DeviceIdentificationObject.h"

#include <cstdint>
#include <string>
#include <vector>

struct DeviceIdentificationResult {
    std::uint8_t readDeviceIDCode = 0; // the category read: 0x01 basic, 0x02 regular
    std::uint8_t conformityLevel = 0;  // as the Device reported it
    // In arrival order, each object identifier at most once, only the category's.
    std::vector<DeviceIdentificationObject> objects;

    friend bool operator==(const DeviceIdentificationResult&,
                           const DeviceIdentificationResult&) = default;
};

std::string describe(const DeviceIdentificationResult& result);

#pragma once

#include "engine/DeviceIdentificationObject.h"

#include <cstdint>
#include <vector>

// One decoded Read Device Identification answer.
struct DeviceIdentificationResponse {
    std::uint8_t readDeviceIDCode = 0;
    std::uint8_t conformityLevel = 0;
    bool moreFollows = false;
    std::uint8_t nextObjectID = 0;                   // 0 whenever moreFollows is false
    std::vector<DeviceIdentificationObject> objects; // identifiers below 7 only, in answer order

    friend bool operator==(const DeviceIdentificationResponse&,
                           const DeviceIdentificationResponse&) = default;
};

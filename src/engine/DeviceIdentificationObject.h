#pragma once

#include <cstdint>
#include <string>

// One Read Device Identification object: its identifier (0x00 vendor name to
// 0x06 user application name) and its value decoded as UTF-8.
struct DeviceIdentificationObject {
    std::uint8_t objectID = 0;
    std::string value;

    friend bool operator==(const DeviceIdentificationObject&,
                           const DeviceIdentificationObject&) = default;
};

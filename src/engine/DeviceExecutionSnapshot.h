#pragma once

#include <QUuid>

#include <cstdint>
#include <string>

// The connection data of a Device, copied when an execution starts.
struct DeviceExecutionSnapshot {
    QUuid deviceID; // key of the device reservation
    std::string host;
    std::uint16_t port = 0;
    std::uint8_t unitIdentifier = 0;

    friend bool operator==(const DeviceExecutionSnapshot&,
                           const DeviceExecutionSnapshot&) = default;
};

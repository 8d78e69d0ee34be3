// The answer of the device reservation to one request for a Device.
#pragma once

#include <string_view>

enum class DeviceReservationResult {
    reserved,  // the caller holds the Device until its reservation is released
    busy,      // held by another execution and the caller asked not to wait
    timedOut,  // waited in line for the whole waiting time without getting it
    cancelled, // the caller's stop was requested before or while waiting
};

std::string_view toString(DeviceReservationResult result);

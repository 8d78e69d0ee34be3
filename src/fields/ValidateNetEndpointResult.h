#pragma once

#include "fields/IPDeviceIDTypeenum.h"

// The answer of the host check: whether the text names a host, and how.
struct ValidateNetEndpointResult {
    bool isValid = false;
    IPDeviceIDTypeenum NetIDType = IPDeviceIDTypeenum::Invalid;

    friend bool operator==(const ValidateNetEndpointResult&,
                           const ValidateNetEndpointResult&) = default;
};

/*
 * Formats one category's result as a single parenthesised line: the code and conformity in
 * two-digit hex, then each object's identifier and quoted value in stored order.
 */
#include "engine/DeviceIdentificationResult.h"

#include <cstdio>

std::string describe(const DeviceIdentificationResult& result) {
    char head[48];
    std::snprintf(head, sizeof head, "(code 0x%02X, conformity 0x%02X", result.readDeviceIDCode,
                  result.conformityLevel);
    std::string text = head;
    for (const auto& object : result.objects) {
        char id[16];
        std::snprintf(id, sizeof id, ", 0x%02X=", object.objectID);
        text += id + ("'" + object.value + "'");
    }
    return text + ")";
}

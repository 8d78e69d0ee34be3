/*
 * Joins the two category descriptions into one line, basic first and then regular.
 */
#include "engine/DeviceIdentificationExecutionResult.h"

std::string describe(const DeviceIdentificationExecutionResult& result) {
    return "basic " + describe(result.basic) + ", regular " + describe(result.regular);
}

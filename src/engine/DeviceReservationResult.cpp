/*
 * Names each reservation result for logs and tests; a value outside the four enumerators falls
 * past the switch and becomes "unknown".
 */
#include "engine/DeviceReservationResult.h"

std::string_view toString(DeviceReservationResult result) {
    switch (result) {
    case DeviceReservationResult::reserved:
        return "reserved";
    case DeviceReservationResult::busy:
        return "busy";
    case DeviceReservationResult::timedOut:
        return "timedOut";
    case DeviceReservationResult::cancelled:
        return "cancelled";
    }
    return "unknown";
}

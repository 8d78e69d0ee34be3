/*
 * Builds the sentence for each RequestBuildError case; MissingFunction falls through to the final
 * return.
 */
#include "engine/RequestBuildError.h"

std::string RequestBuildError::message() const {
    if (const auto* e = get<UnsupportedFunction>())
        return "Function Code " + std::to_string(e->functionCode) + " is not supported.";
    if (const auto* e = get<InvalidConfiguration>())
        return e->message;
    if (is<MissingDevice>())
        return "The Request has no Device assigned.";
    return "The Request has no Function assigned.";
}

/*
 * Returns a fixed sentence for the length and function-code cases, and the Malformed alternative's
 * own sentence otherwise.
 */
#include "engine/ResponseParseError.h"

std::string ResponseParseError::message() const {
    if (std::holds_alternative<InvalidLength>(value))
        return "The Modbus response has an invalid length.";
    if (std::holds_alternative<FunctionCodeMismatch>(value))
        return "The response Function Code does not match the Request.";
    return std::get<Malformed>(value).message;
}

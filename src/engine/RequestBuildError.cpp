#include "engine/RequestBuildError.h"

namespace {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

std::string RequestBuildError::message() const {
    return std::visit(
        Overloaded{
            [](const UnsupportedFunction& e) {
                return "Function Code " + std::to_string(e.functionCode) + " is not supported.";
            },
            [](const InvalidConfiguration& e) { return e.message; },
            [](const MissingDevice&) { return std::string("The Request has no Device assigned."); },
            [](const MissingFunction&) {
                return std::string("The Request has no Function assigned.");
            },
        },
        value);
}

/*
 * Turns a failure into one line for test output by visiting its variant: the exception code, the
 * client's message, or the bare word for a time-out.
 */
#include "engine/DeviceIdentificationFailure.h"

#include <type_traits>

std::string describe(const DeviceIdentificationFailure& failure) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            using F = DeviceIdentificationFailure;
            if constexpr (std::is_same_v<C, F::ModbusException>) {
                return "modbusException(" + std::to_string(c.code) + ")";
            } else if constexpr (std::is_same_v<C, F::ConnectionFailed>) {
                return "connectionFailed(" + c.message + ")";
            } else if constexpr (std::is_same_v<C, F::InvalidResponse>) {
                return "invalidResponse(" + c.message + ")";
            } else {
                // Timeout is the only alternative left after the three checks above, so this
                // branch needs no test.
                return "timeout";
            }
        },
        failure.value);
}

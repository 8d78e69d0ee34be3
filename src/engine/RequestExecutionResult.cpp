/*
 * Turns a RequestExecutionResult into one log line by visiting its variant. Each alternative
 * becomes its name, followed in parentheses by its payload when it has one; a response's PDU is
 * shown as spaced upper-case hex bytes.
 */
#include "engine/RequestExecutionResult.h"

#include <cstdio>
#include <type_traits>

namespace {

// Joins the bytes as two-digit upper-case hex with one space between them and none at either end,
// so {0x03, 0x02, 0x00} becomes "03 02 00". An empty vector gives an empty string.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const auto byte : bytes) {
        char digits[4];
        // The four-char buffer holds a space, two digits and the terminating NUL. The space is
        // left off only while text is still empty, that is, for the first byte.
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
        text += digits;
    }
    return text;
}

} // namespace

std::string describe(const RequestExecutionResult& result) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            using R = RequestExecutionResult;
            if constexpr (std::is_same_v<C, R::Success>) {
                return "success(" + hex(c.response.rawResponse.pdu) + ")";
            } else if constexpr (std::is_same_v<C, R::DeviceIdentification>) {
                return "deviceIdentification(" + describe(c.result) + ")";
            } else if constexpr (std::is_same_v<C, R::ModbusException>) {
                // The code prints in decimal, so exception code 0x02 appears as
                // "modbusException(2)".
                return "modbusException(" + std::to_string(c.code) + ")";
            } else if constexpr (std::is_same_v<C, R::ConnectionFailed>) {
                return "connectionFailed(" + c.message + ")";
            } else if constexpr (std::is_same_v<C, R::InvalidResponse>) {
                return "invalidResponse(" + c.message + ")";
            } else if constexpr (std::is_same_v<C, R::InvalidRequest>) {
                return "invalidRequest(" + c.message + ")";
            } else if constexpr (std::is_same_v<C, R::DeviceBusy>) {
                return "deviceBusy";
            } else if constexpr (std::is_same_v<C, R::DeviceBusyTimeout>) {
                return "deviceBusyTimeout";
            } else if constexpr (std::is_same_v<C, R::Timeout>) {
                return "timeout";
            } else {
                // Only Cancelled reaches this branch, since each other alternative is tested
                // above.
                return "cancelled";
            }
        },
        result.value);
}

/*
 * Turns codec errors and transaction results into text for the user, logs and tests. describe
 * picks one format per result case and shows received frames as spaced hexadecimal bytes.
 */
#include "modbus/ModbusTCPTypes.h"

#include <type_traits>

std::string_view toString(ModbusTCPCodecError error) {
    switch (error) {
    case ModbusTCPCodecError::invalidRequestPDU:
        return "invalidRequestPDU";
    case ModbusTCPCodecError::incompleteResponse:
        return "incompleteResponse";
    case ModbusTCPCodecError::invalidADULength:
        return "invalidADULength";
    case ModbusTCPCodecError::invalidProtocolIdentifier:
        return "invalidProtocolIdentifier";
    case ModbusTCPCodecError::transactionIdentifierMismatch:
        return "transactionIdentifierMismatch";
    case ModbusTCPCodecError::unitIdentifierMismatch:
        return "unitIdentifierMismatch";
    case ModbusTCPCodecError::functionCodeMismatch:
        return "functionCodeMismatch";
    case ModbusTCPCodecError::malformedExceptionResponse:
        return "malformedExceptionResponse";
    }
    // Reached only for a value outside the listed cases, such as an integer cast into the enum.
    return "unknown";
}

namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
    // Uppercase digits: {0x01, 0xAB} gives "01 AB". An empty vector gives an empty string.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits and one separator per byte, one character more than needed.
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        // A separator goes only between bytes, never before the first one.
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0FU]);
    }
    return text;
}

} // namespace

std::string describe(const ModbusTCPResult& result) {
    // Each branch is chosen at compile time from the alternative held, so every case of the
    // variant needs a branch.
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ModbusTCPResult::Success>) {
                return "success(" + hex(value.response.rawFrame) + ")";
            } else if constexpr (std::is_same_v<Case, ModbusTCPResult::Exception>) {
                // The uint8_t code is promoted to int, so it prints in decimal, e.g. "exception(2,
                // 00 01 00 00 00 03 01 83 02)".
                return "exception(" + std::to_string(value.code) + ", " +
                       hex(value.response.rawFrame) + ")";
            } else if constexpr (std::is_same_v<Case, ModbusTCPResult::ConnectionFailed>) {
                return "connectionFailed(" + value.message + ")";
            } else if constexpr (std::is_same_v<Case, ModbusTCPResult::InvalidResponse>) {
                return "invalidResponse(" + value.message + ")";
            } else if constexpr (std::is_same_v<Case, ModbusTCPResult::Timeout>) {
                return "timeout";
            } else {
                // Cancelled is the only alternative left here.
                return "cancelled";
            }
        },
        result.value);
}

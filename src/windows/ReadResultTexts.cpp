/*
 * Turns engine results into the window's text. failureMessage and identificationFailureText visit
 * the result's variant and put a lead-in before each failure kind's message.
 * identificationObjectName and exceptionName map the standard numbered codes to names and give a
 * generic text for any other number. identificationFailureText uses exceptionName to name a Modbus
 * exception, while failureMessage shows only the code.
 */
#include "windows/ReadResultTexts.h"

#include <type_traits>

namespace {

// Engine messages are UTF-8 std::strings; QString::fromStdString decodes them as UTF-8.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

QString ReadResultTexts::failureMessage(const RequestExecutionResult& result) {
    using R = RequestExecutionResult;
    // Each alternative is matched at compile time with if constexpr. Any alternative not named
    // below falls through to the empty string.
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, R::ModbusException>) {
                // Two upper-case hex digits; for example, code 2 gives "Modbus exception: 0x02".
                return QString::asprintf("Modbus exception: 0x%02X", unsigned(value.code));
            } else if constexpr (std::is_same_v<T, R::ConnectionFailed>) {
                return QStringLiteral("Connection failed: ") + text(value.message);
            } else if constexpr (std::is_same_v<T, R::InvalidResponse>) {
                return QStringLiteral("Invalid response: ") + text(value.message);
            } else if constexpr (std::is_same_v<T, R::InvalidRequest>) {
                return QStringLiteral("Invalid Request: ") + text(value.message);
            } else if constexpr (std::is_same_v<T, R::DeviceBusy>) {
                return QStringLiteral("The Device is busy.");
            } else if constexpr (std::is_same_v<T, R::DeviceBusyTimeout>) {
                return QStringLiteral("The Device remained busy for too long.");
            } else if constexpr (std::is_same_v<T, R::Timeout>) {
                return QStringLiteral("The Request timed out.");
            } else if constexpr (std::is_same_v<T, R::Cancelled>) {
                return QStringLiteral("The Request was cancelled.");
            } else {
                return {};
            }
        },
        result.value);
}

// Only IDs 0x00 to 0x06 have names; any other ID falls to the default, so 0x80 gives "Object
// 0x80".
QString ReadResultTexts::identificationObjectName(std::uint8_t objectID) {
    switch (objectID) {
    case 0x00:
        return QStringLiteral("Vendor Name");
    case 0x01:
        return QStringLiteral("Product Code");
    case 0x02:
        return QStringLiteral("Major/Minor Revision");
    case 0x03:
        return QStringLiteral("Vendor URL");
    case 0x04:
        return QStringLiteral("Product Name");
    case 0x05:
        return QStringLiteral("Model Name");
    case 0x06:
        return QStringLiteral("User Application Name");
    default:
        return QString::asprintf("Object 0x%02X", unsigned(objectID));
    }
}

QString ReadResultTexts::identificationFailureText(const DeviceIdentificationFailure& failure) {
    using F = DeviceIdentificationFailure;
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, F::ModbusException>) {
                // For example, code 2 gives "Modbus exception 0x02: Illegal Data Address".
                return QString::asprintf("Modbus exception 0x%02X: ", unsigned(value.code)) +
                       exceptionName(value.code);
            } else if constexpr (std::is_same_v<T, F::ConnectionFailed>) {
                return QStringLiteral("Connection failed: ") + text(value.message);
            } else if constexpr (std::is_same_v<T, F::InvalidResponse>) {
                return QStringLiteral("Invalid response: ") + text(value.message);
            } else {
                return QStringLiteral("The Request timed out.");
            }
        },
        failure.value);
}

// Only codes 1 to 4 are named; 0 and anything from 5 up give the unknown text.
QString ReadResultTexts::exceptionName(std::uint8_t code) {
    switch (code) {
    case 1:
        return QStringLiteral("Illegal Function");
    case 2:
        return QStringLiteral("Illegal Data Address");
    case 3:
        return QStringLiteral("Illegal Data Value");
    case 4:
        return QStringLiteral("Server Device Failure");
    default:
        return QStringLiteral("Unknown Modbus exception");
    }
}

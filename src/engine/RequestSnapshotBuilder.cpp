/*
 * Builds the snapshot an execution runs from a stored Request. The Request must have a Device and
 * a Function whose code is flagged and listed as supported. A per-code builder then checks the
 * Request's fields against that code's limits and encodes the PDU data high byte first. Each
 * builder returns either a ModbusOperation or the sentence of its first failed check, which
 * becomes an invalid-configuration error. Only after a successful build are the Device's endpoint,
 * port and unit copied. The two multiple-write encoders take plain spans indexed by absolute
 * address rather than a Request.
 */
#include "engine/RequestSnapshotBuilder.h"

#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelRequest.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

using DBSchemaV1::DBModelRequest;

// Addresses run from 0 to 65535; start + quantity is summed in 32 bits so that
// start 65535 with quantity 1 passes and with quantity 2 fails.
constexpr std::uint32_t addressCount = 65536;

bool rangeFits(std::uint16_t start, std::uint16_t quantity) {
    return std::uint32_t{start} + quantity <= addressCount;
}

// Appends 0x1234 as 0x12 then 0x34, the byte order of every 16-bit field in the PDU.
void appendBigEndian16(std::vector<std::uint8_t>& data, std::uint16_t value) {
    data.push_back(static_cast<std::uint8_t>(value >> 8));
    data.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Codes 3 and 4 share their checks and layout; only the name in the sentences differs.
PDUBuildResult buildReadRegistersPDU(const DBModelRequest& request, std::uint8_t functionCode,
                                     std::string_view name) {
    // The quantity is checked before the range, so a count of 0 or 126 reports the quantity
    // sentence even when the range would fail too.
    const std::uint16_t start = request.modBusRegisterStartAddress();
    const std::uint16_t quantity = request.modBusRegisterQuantity();
    if (quantity < 1 || quantity > 125)
        return std::string(name) + " quantity must be between 1 and 125.";
    if (!rangeFits(start, quantity))
        return std::string(name) + " address range exceeds the available addresses.";
    // The data is four bytes: start high and low, then quantity high and low. Start 0x0010 with
    // quantity 10 gives 00 10 00 0A.
    ModbusOperation operation{functionCode, {}};
    operation.data.reserve(4);
    appendBigEndian16(operation.data, start);
    operation.data.push_back(0x00); // quantity high byte: the limit keeps it below 256
    operation.data.push_back(static_cast<std::uint8_t>(quantity));
    return operation;
}

// The stored list holds entries start .. start + quantity - 1. Also refuses a range
// beyond address 65535, which a list longer than its usual 65,536 entries would not.
template <class T>
bool listCovers(std::span<const T> list, std::uint16_t start, std::uint16_t quantity) {
    return rangeFits(start, quantity) &&
           static_cast<std::size_t>(list.size()) >= std::size_t{start} + quantity;
}

// The UTF-8 form of a host name. Nearly all are ASCII, and those are copied
// straight, without the encoder's detour through a byte array: a snapshot is
// built for every execution.
std::string utf8Of(const QString& text) {
    // Presized to one byte per UTF-16 unit, which equals the UTF-8 length only while every unit is
    // ASCII.
    std::string result(static_cast<std::size_t>(text.size()), '\0');
    const QChar* characters = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = characters[i].unicode();
        // At the first unit of 0x80 or above, the partial copy is dropped and the whole string
        // goes through Qt's UTF-8 conversion instead.
        if (unit >= 0x80) {
            return text.toStdString();
        }
        result[static_cast<std::size_t>(i)] = static_cast<char>(unit);
    }
    return result;
}

} // namespace

// The checks run in this order: missing Device, missing Function, Function not flagged, then a
// code the switch does not list. The first that applies is returned.
RequestSnapshotResult buildRequestSnapshot(const DBSchemaV1::DBModelRequest& request) {
    const DBSchemaV1::DBModelDevice* device = request.device();
    if (!device)
        return RequestBuildError::missingDevice();
    const DBSchemaV1::DBModelFunction* function = request.function();
    if (!function)
        return RequestBuildError::missingFunction();
    const std::uint8_t functionCode = function->modBusFunctionValue();
    if (!function->modBusQuillonSupported())
        return RequestBuildError::unsupportedFunction(functionCode);

    PDUBuildResult built;
    // Codes 1 and 2 share one builder that is given the name for its sentences. A code outside
    // this list is refused as unsupported even when the Function's flag allows it.
    switch (functionCode) {
    case 1:
        built = buildReadBitsPDU(request, functionCode, "Read Coils");
        break;
    case 2:
        built = buildReadBitsPDU(request, functionCode, "Read Discrete Inputs");
        break;
    case 3:
        built = buildReadHoldingRegistersPDU(request);
        break;
    case 4:
        built = buildReadInputRegistersPDU(request);
        break;
    case 5:
        built = buildWriteSingleCoilPDU(request);
        break;
    case 6:
        built = buildWriteSingleRegisterPDU(request);
        break;
    case 15:
        built = buildWriteMultipleCoilsPDU(request);
        break;
    case 16:
        built = buildWriteMultipleRegistersPDU(request);
        break;
    case 43:
        built = buildReadDeviceIdentificationPDU(request);
        break;
    default:
        return RequestBuildError::unsupportedFunction(functionCode);
    }
    // A string alternative is the first failed check's sentence. It becomes an
    // invalidConfiguration error, and no snapshot is made.
    if (auto* sentence = std::get_if<std::string>(&built))
        return RequestBuildError::invalidConfiguration(std::move(*sentence));

    RequestExecutionSnapshot snapshot;
    snapshot.requestID = request.requestID();
    snapshot.device.deviceID = device->deviceID();
    snapshot.device.host = utf8Of(device->modBusEndpoint());
    snapshot.device.port = device->modBusTCPPort();
    snapshot.device.unitIdentifier = device->modBusTCPUnit();
    // The string case returned above, so the variant holds a ModbusOperation here and std::get
    // cannot throw.
    snapshot.operation = std::get<ModbusOperation>(std::move(built));
    return snapshot;
}

// With the 2000 limit, the response byte count is at most (2000 + 7) / 8 = 250, which fits the
// single byte the response has for it.
PDUBuildResult buildReadBitsPDU(const DBSchemaV1::DBModelRequest& request,
                                std::uint8_t functionCode, std::string_view functionName) {
    const std::uint16_t start = request.modBusStartAddress();
    const std::uint16_t quantity = request.modBusCoilQuantity();
    if (quantity < 1 || quantity > 2000)
        return std::string(functionName) + " quantity must be between 1 and 2000.";
    if (!rangeFits(start, quantity))
        return std::string(functionName) + " address range exceeds the available addresses.";
    // The quantity can exceed 255 here, so both of its bytes are written: quantity 2000 becomes 07
    // D0.
    ModbusOperation operation{functionCode, {}};
    operation.data.reserve(4);
    appendBigEndian16(operation.data, start);
    appendBigEndian16(operation.data, quantity);
    return operation;
}

PDUBuildResult buildReadHoldingRegistersPDU(const DBSchemaV1::DBModelRequest& request) {
    return buildReadRegistersPDU(request, 3, "Read Holding Registers");
}

PDUBuildResult buildReadInputRegistersPDU(const DBSchemaV1::DBModelRequest& request) {
    return buildReadRegistersPDU(request, 4, "Read Input Registers");
}

// After the address, on is encoded as FF 00 and off as 00 00. A single address needs no quantity
// or range check.
PDUBuildResult buildWriteSingleCoilPDU(const DBSchemaV1::DBModelRequest& request) {
    ModbusOperation operation{5, {}};
    operation.data.reserve(4);
    appendBigEndian16(operation.data, request.modBusAddress());
    operation.data.push_back(request.modBusCoilState() ? 0xFF : 0x00);
    operation.data.push_back(0x00);
    return operation;
}

PDUBuildResult buildWriteSingleRegisterPDU(const DBSchemaV1::DBModelRequest& request) {
    ModbusOperation operation{6, {}};
    operation.data.reserve(4);
    appendBigEndian16(operation.data, request.modBusRegisterAddress());
    appendBigEndian16(operation.data, request.modBusRegisterValue());
    return operation;
}

// Passes the whole stored state list. encodeWriteMultipleCoils reads only entries start to start +
// quantity - 1 from it.
PDUBuildResult buildWriteMultipleCoilsPDU(const DBSchemaV1::DBModelRequest& request) {
    const auto& states = request.modBusCoilStates();
    return encodeWriteMultipleCoils(request.modBusStartAddress(), request.modBusCoilQuantity(),
                                    std::span<const bool>(states.data(), states.size()));
}

PDUBuildResult buildWriteMultipleRegistersPDU(const DBSchemaV1::DBModelRequest& request) {
    const auto& values = request.modBusRegisterValues();
    return encodeWriteMultipleRegisters(
        request.modBusRegisterStartAddress(), request.modBusRegisterQuantity(),
        std::span<const std::uint16_t>(values.data(), values.size()));
}

// The layout is start (2 bytes), quantity (2), byte count (1), then the packed bits. At the limit
// of 1968, the coils pack into 246 bytes, which fits the one-byte count.
PDUBuildResult encodeWriteMultipleCoils(std::uint16_t start, std::uint16_t quantity,
                                        std::span<const bool> states) {
    if (quantity < 1 || quantity > 1968)
        return std::string("Write Multiple Coils quantity must be between 1 and 1968.");
    if (!listCovers(states, start, quantity))
        return std::string(
            "Write Multiple Coils address range exceeds the available coil addresses.");

    // Rounds up to whole bytes: quantity 10 gives (10 + 7) / 8 = 2.
    const std::size_t byteCount = (quantity + 7u) / 8u;
    ModbusOperation operation{15, {}};
    operation.data.reserve(5 + byteCount);
    appendBigEndian16(operation.data, start);
    appendBigEndian16(operation.data, quantity);
    operation.data.push_back(static_cast<std::uint8_t>(byteCount));
    // Coil i of the request is bit i % 8 of packed byte i / 8, least significant bit first;
    // the spare high bits of the last byte stay 0.
    const std::size_t packedAt = operation.data.size();
    operation.data.resize(packedAt + byteCount, 0x00);
    // Start 100 with quantity 10 reads states[100] to states[109]. The coil at address 109 (i = 9)
    // sets bit 1 of the second packed byte.
    for (std::size_t i = 0; i < quantity; ++i) {
        if (states[start + i])
            operation.data[packedAt + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return operation;
}

// The layout is start, quantity, byte count, then each value high byte first. At the limit of 123,
// the byte count is 246, which still fits its one byte.
PDUBuildResult encodeWriteMultipleRegisters(std::uint16_t start, std::uint16_t quantity,
                                            std::span<const std::uint16_t> values) {
    if (quantity < 1 || quantity > 123)
        return std::string("Write Multiple Registers quantity must be between 1 and 123.");
    if (!listCovers(values, start, quantity))
        return std::string(
            "Write Multiple Registers address range exceeds the available register addresses.");

    ModbusOperation operation{16, {}};
    operation.data.reserve(5 + 2u * quantity);
    appendBigEndian16(operation.data, start);
    operation.data.push_back(0x00); // quantity high byte: the limit keeps it below 256
    operation.data.push_back(static_cast<std::uint8_t>(quantity));
    // The byte count is two per register: quantity 3 gives 6, and the data totals 5 + 6 = 11
    // bytes.
    operation.data.push_back(static_cast<std::uint8_t>(2u * quantity));
    for (std::size_t i = 0; i < quantity; ++i)
        appendBigEndian16(operation.data, values[start + i]);
    return operation;
}

// The object ID is copied without a check, so on success the data is always three bytes: 0x0E, the
// code (1 to 4) and the object ID.
PDUBuildResult buildReadDeviceIdentificationPDU(const DBSchemaV1::DBModelRequest& request) {
    const std::uint8_t meiType = request.modBusMEIType();
    const std::uint8_t readDeviceIDCode = request.modBusReadDeviceIDCode();
    const std::uint8_t objectID = request.modBusObjectID();
    if (meiType != 0x0E)
        return std::string("Read Device Identification requires MEI Type 0x0E.");
    if (readDeviceIDCode < 0x01 || readDeviceIDCode > 0x04)
        return std::string("Read Device ID Code must be between 0x01 and 0x04.");
    return ModbusOperation{43, {0x0E, readDeviceIDCode, objectID}};
}

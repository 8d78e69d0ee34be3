/*
 * Checks a received Modbus TCP PDU against the request that produced it and decodes it into typed
 * response data. parseResponse refuses an empty PDU and turns a well-formed exception answer into
 * an exception result. It then requires the function code to equal the requested one and hands the
 * PDU and the request data to the parser for that code. Each parser reads the quantity or echo it
 * expects from the request data, so that data must be the one built for the same code. Refusals
 * come back as a ResponseParseError; a parsed result keeps the raw response.
 */
#include "engine/ResponseParser.h"

#include "engine/LossyUtf8Decoder.h"

#include <algorithm>
#include <string>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Callers check lengths before calling. The high byte is promoted to int before the shift, so
// bytes 0x01 0x2C give 300.
std::uint16_t bigEndian16(Bytes bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

ResponseDataResult malformed(std::string message) {
    return ResponseParseError::malformed(std::move(message));
}

ResponseDataResult invalidLength() {
    return ResponseParseError::invalidLength();
}

// Standard identification objects are 0x00 (vendor name) to 0x06 (user application name).
constexpr std::uint8_t firstNonStandardObjectID = 0x07;
constexpr std::uint8_t readDeviceIDMEIType = 0x0E;
constexpr std::uint8_t individualObjectCode = 0x04;
// More Follows is accepted only as 0x00 (false) or this value (true).
constexpr std::uint8_t moreFollowsTrue = 0xFF;

// Exactly six values pass: 0x01 to 0x03 and the same three with bit 0x80 set. Any other level is
// malformed.
bool isValidConformityLevel(std::uint8_t level) {
    switch (level) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x81:
    case 0x82:
    case 0x83:
        return true;
    default:
        return false;
    }
}

} // namespace

ResponseParseResult parseResponse(ModbusTCPResponse response, std::uint8_t functionCode,
                                  std::span<const std::uint8_t> requestData) {
    const Bytes pdu(response.pdu);
    // With no byte 0 there is no function code to read, so this is refused as a length fault
    // before anything indexes the PDU.
    if (pdu.empty())
        return ResponseParseError::invalidLength();

    // An exception answer is judged by its shape alone; the client has already
    // matched its function code to the request.
    if (response.isException()) {
        const auto code = response.exceptionCode();
        // An empty optional means the exception PDU lacks the expected shape. Its function code is
        // not checked again here.
        if (!code)
            return ResponseParseError::malformed("Malformed Modbus exception response.");
        // An exception result carries no data (None) but keeps the whole raw response.
        return ParsedModbusResponse{ModbusResponseType::exception(*code),
                                    ModbusResponseData{ModbusResponseData::None{}},
                                    std::move(response)};
    }

    if (pdu[0] != functionCode)
        return ResponseParseError::functionCodeMismatch();

    // The lambda lets every case return either data or an error into one ResponseDataResult, which
    // is unwrapped once below.
    ResponseDataResult data = [&]() -> ResponseDataResult {
        switch (functionCode) {
        case 1:
        case 2:
            return parseReadBitsResponse(pdu, requestData);
        case 3:
        case 4:
            return parseReadRegistersResponse(functionCode, pdu, requestData);
        case 5:
        case 6:
            return parseWriteSingleResponse(functionCode, pdu, requestData);
        case 15:
        case 16:
            return parseWriteMultipleResponse(functionCode, pdu, requestData);
        case 43:
            return parseDeviceIdentificationResponse(pdu, requestData);
        default:
            return malformed("No response parser is implemented for Function Code " +
                             std::to_string(functionCode) + ".");
        }
    }();

    if (auto* error = std::get_if<ResponseParseError>(&data))
        return std::move(*error);
    return ParsedModbusResponse{ModbusResponseType::normal(),
                                std::get<ModbusResponseData>(std::move(data)), std::move(response)};
}

// The sentences name Read Coils for code 2 as well.
ResponseDataResult parseReadBitsResponse(std::span<const std::uint8_t> pdu,
                                         std::span<const std::uint8_t> requestData) {
    // For codes 1 and 2, the request data is start and quantity, two bytes each. Any other length
    // gives nothing to compare with.
    if (requestData.size() != 4)
        return invalidLength();
    const std::uint16_t quantity = bigEndian16(requestData, 2);
    if (quantity < 1 || quantity > 2000)
        return malformed("Invalid Read Coils quantity in request.");
    if (pdu.size() < 2)
        return invalidLength();
    const std::size_t byteCount = pdu[1];
    // Quantity 10 needs byte count (10 + 7) / 8 = 2 and a PDU of exactly 4 bytes: function code,
    // count and two data bytes.
    if (byteCount != (quantity + 7u) / 8u)
        return malformed("Read Coils response has an unexpected byte count.");
    if (pdu.size() != byteCount + 2)
        return invalidLength();

    ModbusResponseData::ReadBits bits;
    bits.startAddress = bigEndian16(requestData, 0);
    bits.states.resize(quantity);
    for (std::size_t i = 0; i < quantity; ++i)
        bits.states[i] = ((pdu[2 + i / 8] >> (i % 8)) & 0x01) != 0;
    return ModbusResponseData{std::move(bits)};
}

ResponseDataResult parseReadRegistersResponse(std::uint8_t functionCode,
                                              std::span<const std::uint8_t> pdu,
                                              std::span<const std::uint8_t> requestData) {
    // Only the refusals use the name: no string is made on the way to a result.
    const char* const name = functionCode == 4 ? "Read Input Registers" : "Read Holding Registers";
    if (requestData.size() != 4)
        return invalidLength();
    const std::uint16_t quantity = bigEndian16(requestData, 2);
    if (quantity < 1 || quantity > 125)
        return malformed(std::string("Invalid ") + name + " quantity in request.");
    if (pdu.size() < 2)
        return invalidLength();
    const std::size_t byteCount = pdu[1];
    // Two bytes per register: quantity 3 needs byte count 6 and a PDU of exactly 8 bytes.
    if (byteCount != 2u * quantity)
        return malformed(std::string(name) + " response has an unexpected byte count.");
    if (pdu.size() != byteCount + 2)
        return invalidLength();

    ModbusResponseData::ReadRegisters registers;
    registers.startAddress = bigEndian16(requestData, 0);
    registers.values.reserve(quantity);
    for (std::size_t i = 0; i < quantity; ++i)
        registers.values.push_back(bigEndian16(pdu, 2 + 2 * i));
    return ModbusResponseData{std::move(registers)};
}

// Codes 5 and 6 answer with an exact echo of the request.
ResponseDataResult parseWriteSingleResponse(std::uint8_t functionCode,
                                            std::span<const std::uint8_t> pdu,
                                            std::span<const std::uint8_t> requestData) {
    if (pdu.size() != 5 || requestData.size() != 4)
        return invalidLength();
    // The four bytes after the function code must equal the request data exactly, so an echo with
    // a changed address or value is refused.
    if (!std::equal(requestData.begin(), requestData.end(), pdu.begin() + 1))
        return malformed(functionCode == 5
                             ? "Write Single Coil response does not match the request."
                             : "Write Single Register response does not match the request.");
    const std::uint16_t address = bigEndian16(pdu, 1);
    if (functionCode == 5)
        return ModbusResponseData{ModbusResponseData::WriteSingleCoil{address, pdu[3] == 0xFF}};
    return ModbusResponseData{
        ModbusResponseData::WriteSingleRegister{address, bigEndian16(pdu, 3)}};
}

// Codes 15 and 16 echo the start address and the quantity.
ResponseDataResult parseWriteMultipleResponse(std::uint8_t functionCode,
                                              std::span<const std::uint8_t> pdu,
                                              std::span<const std::uint8_t> requestData) {
    // For codes 15 and 16, the request data also holds a byte count and values. So only its first
    // four bytes, start and quantity, are compared with the echo.
    if (pdu.size() != 5 || requestData.size() < 4)
        return invalidLength();
    if (!std::equal(requestData.begin(), requestData.begin() + 4, pdu.begin() + 1))
        return malformed(functionCode == 15
                             ? "Write Multiple Coils response does not match the request."
                             : "Write Multiple Registers response does not match the request.");
    const std::uint16_t startAddress = bigEndian16(pdu, 1);
    const std::uint16_t quantity = bigEndian16(pdu, 3);
    if (functionCode == 15)
        return ModbusResponseData{ModbusResponseData::WriteMultipleCoils{startAddress, quantity}};
    return ModbusResponseData{ModbusResponseData::WriteMultipleRegisters{startAddress, quantity}};
}

// Layout: 0x2B, MEI type, Read Device ID code, conformity level, More Follows, Next
// Object ID, number of objects, then per object its identifier, length and value.
ResponseDataResult parseDeviceIdentificationResponse(std::span<const std::uint8_t> pdu,
                                                     std::span<const std::uint8_t> requestData) {
    if (requestData.size() != 3)
        return malformed("Invalid Read Device Identification request data.");
    // Seven bytes cover the function code and the six header bytes up to the object count; a
    // response with no objects is exactly this long.
    if (pdu.size() < 7)
        return malformed("Read Device Identification response is too short.");
    if (pdu[1] != readDeviceIDMEIType || requestData[0] != readDeviceIDMEIType)
        return malformed("Unexpected MEI Type.");
    if (pdu[2] != requestData[1])
        return malformed("Read Device ID Code does not match the request.");
    if (!isValidConformityLevel(pdu[3]))
        return malformed("Invalid Device Identification conformity level.");

    const std::uint8_t moreFollows = pdu[4];
    const std::uint8_t nextObjectID = pdu[5];
    const std::size_t objectCount = pdu[6];
    // This runs before the More Follows value check. So 0x00 with a nonzero Next Object ID gets
    // this sentence, not the invalid-value one.
    if (moreFollows == 0x00 && nextObjectID != 0)
        return malformed("Next Object ID must be zero when More Follows is false.");
    if (moreFollows != 0x00 && moreFollows != moreFollowsTrue)
        return malformed("Invalid More Follows value.");

    // Code 4 asks for one object. The answer must not continue and must hold exactly one object,
    // whose ID is compared after the loop.
    const bool individualObject = requestData[1] == individualObjectCode;
    if (individualObject) {
        if (moreFollows != 0x00 || nextObjectID != 0)
            return malformed(
                "Invalid continuation information for Individual Object Identification.");
        if (objectCount != 1)
            return malformed("Individual Object Identification must return exactly one object.");
    }

    std::vector<DeviceIdentificationObject> objects;
    objects.reserve(objectCount);
    std::size_t offset = 7;
    for (std::size_t i = 0; i < objectCount; ++i) {
        // offset never passes pdu.size(), so the subtraction cannot wrap. Each object needs an ID
        // byte and a length byte, then that many value bytes.
        if (pdu.size() - offset < 2)
            return malformed("Incomplete identification object header.");
        const std::uint8_t objectID = pdu[offset];
        const std::size_t length = pdu[offset + 1];
        offset += 2;
        if (pdu.size() - offset < length)
            return malformed("Incomplete identification object value.");
        // Each value is passed to decodeUtf8Lossy as a subspan of exactly its declared length.
        objects.push_back({objectID, decodeUtf8Lossy(pdu.subspan(offset, length))});
        offset += length;
    }

    // front() exists here: for code 4, objectCount was already required to be 1 and the loop
    // either filled it or returned.
    if (individualObject && objects.front().objectID != requestData[2])
        return malformed("Returned Object ID does not match the requested Object ID.");
    // Every byte after the header must belong to a counted object, so bytes left after the last
    // one are refused.
    if (offset != pdu.size())
        return malformed("Unexpected trailing data in identification response.");

    // Objects beyond the standard ones pass the checks above but are not reported.
    std::erase_if(objects, [](const DeviceIdentificationObject& object) {
        return object.objectID >= firstNonStandardObjectID;
    });

    DeviceIdentificationResponse identification;
    identification.readDeviceIDCode = pdu[2];
    identification.conformityLevel = pdu[3];
    // Only 0xFF becomes true here, since any other nonzero value was refused above.
    identification.moreFollows = moreFollows == moreFollowsTrue;
    identification.nextObjectID = nextObjectID;
    identification.objects = std::move(objects);
    return ModbusResponseData{std::move(identification)};
}

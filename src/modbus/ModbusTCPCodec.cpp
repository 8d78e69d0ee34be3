/*
 * Builds and checks MBAP frames for the Modbus TCP client. encode writes a big-endian transaction
 * identifier, two zero protocol bytes, a length field, the unit identifier and then the PDU.
 * decode runs one shared chain of checks and stops at the first failure. Only a frame that passes
 * every check becomes a response.
 */
#include "modbus/ModbusTCPCodec.h"

namespace ModbusTCPCodec {

EncodeResult encode(const ModbusTCPRequest& request, std::uint16_t transactionIdentifier) {
    const std::size_t pduLength = request.pdu.size();
    if (pduLength < minimumPDULength || pduLength > maximumPDULength) {
        return ModbusTCPCodecError::invalidRequestPDU;
    }
    // The length field counts the unit identifier plus the PDU. A 5-byte read request (function 3,
    // address, count) gives 6 and a frame of 6 + 1 + 5 = 12 bytes. At most 253 + 1 = 254, which
    // fits the field.
    const auto lengthField = static_cast<std::uint16_t>(pduLength + 1);
    std::vector<std::uint8_t> frame;
    frame.reserve(headerLength + 1 + pduLength);
    // Big-endian: identifier 0x1234 becomes the bytes 0x12 then 0x34.
    frame.push_back(static_cast<std::uint8_t>(transactionIdentifier >> 8));
    frame.push_back(static_cast<std::uint8_t>(transactionIdentifier & 0xFFU));
    // Protocol identifier, always zero in Modbus TCP.
    frame.push_back(0);
    frame.push_back(0);
    frame.push_back(static_cast<std::uint8_t>(lengthField >> 8));
    frame.push_back(static_cast<std::uint8_t>(lengthField & 0xFFU));
    frame.push_back(request.endpoint.unitIdentifier);
    frame.insert(frame.end(), request.pdu.begin(), request.pdu.end());
    return frame;
}

namespace {

// The checks of decode, in their order; nullopt when the frame passes.
std::optional<ModbusTCPCodecError> check(std::span<const std::uint8_t> frame,
                                         const ModbusTCPRequest& request,
                                         std::uint16_t expectedTransactionIdentifier) {
    // Eight bytes is the smallest answer: the 6-byte header, the unit identifier and a function
    // code.
    if (frame.size() < minimumFrameLength) {
        return ModbusTCPCodecError::incompleteResponse;
    }
    if (frame.size() > maximumFrameLength) {
        return ModbusTCPCodecError::invalidADULength;
    }
    const auto transactionIdentifier = static_cast<std::uint16_t>((frame[0] << 8) | frame[1]);
    if (transactionIdentifier != expectedTransactionIdentifier) {
        return ModbusTCPCodecError::transactionIdentifierMismatch;
    }
    if (frame[2] != 0 || frame[3] != 0) {
        return ModbusTCPCodecError::invalidProtocolIdentifier;
    }
    // The length must also match the bytes actually received: a 12-byte frame needs 6, so a
    // truncated or padded frame is refused here.
    const std::size_t lengthField = (static_cast<std::size_t>(frame[4]) << 8) | frame[5];
    if (lengthField < minimumLengthField || lengthField > maximumLengthField ||
        frame.size() != lengthField + headerLength) {
        return ModbusTCPCodecError::invalidADULength;
    }
    if (frame[6] != request.endpoint.unitIdentifier) {
        return ModbusTCPCodecError::unitIdentifierMismatch;
    }
    // A request without a function code cannot be matched by any answer.
    if (request.pdu.empty()) {
        return ModbusTCPCodecError::functionCodeMismatch;
    }
    const std::uint8_t requested = request.pdu.front();
    const std::uint8_t answered = frame[7];
    // A normal answer echoes the requested function code. Its data is not checked here.
    if (answered == requested) {
        return std::nullopt;
    }
    // An exception answer is the function code with bit 7 set (3 becomes 0x83). Its PDU must be
    // exactly that code plus one exception code, a 9-byte frame.
    if (answered == (requested | 0x80U)) {
        if (frame.size() - 7 == 2) {
            return std::nullopt;
        }
        return ModbusTCPCodecError::malformedExceptionResponse;
    }
    return ModbusTCPCodecError::functionCodeMismatch;
}

} // namespace

DecodeResult decode(std::vector<std::uint8_t> frame, const ModbusTCPRequest& request,
                    std::uint16_t expectedTransactionIdentifier) {
    if (const auto error = check(frame, request, expectedTransactionIdentifier)) {
        return *error;
    }
    ModbusTCPResponse response;
    // The check has already proved that the frame carries this identifier.
    response.transactionIdentifier = expectedTransactionIdentifier;
    response.unitIdentifier = frame[6];
    response.pdu.assign(frame.begin() + 7, frame.end());
    // Moved only after the unit identifier and PDU have been read out of the frame.
    response.rawFrame = std::move(frame);
    return response;
}

DecodeResult decode(std::span<const std::uint8_t> frame, const ModbusTCPRequest& request,
                    std::uint16_t expectedTransactionIdentifier) {
    // Checked before copying, so a refused frame is never copied; the vector overload repeats the
    // checks on the copy.
    if (const auto error = check(frame, request, expectedTransactionIdentifier)) {
        return *error;
    }
    return decode(std::vector<std::uint8_t>(frame.begin(), frame.end()), request,
                  expectedTransactionIdentifier);
}

} // namespace ModbusTCPCodec

// MBAP framing: one request into one frame, one received frame back into a
// checked response. Pure functions without state or input/output; free of Qt.
#pragma once

#include "modbus/ModbusTCPTypes.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace ModbusTCPCodec {

// Protocol limits of the frame.
inline constexpr std::size_t headerLength = 6; // transaction, protocol, length
inline constexpr std::size_t minimumPDULength = 1;
inline constexpr std::size_t maximumPDULength = 253;
inline constexpr std::uint16_t minimumLengthField = 2;
inline constexpr std::uint16_t maximumLengthField = 254;
inline constexpr std::size_t minimumFrameLength = 8;
inline constexpr std::size_t maximumFrameLength = 260;

using EncodeResult = std::variant<std::vector<std::uint8_t>, ModbusTCPCodecError>;
using DecodeResult = std::variant<ModbusTCPResponse, ModbusTCPCodecError>;

// The frame for the request with the given transaction identifier, or
// invalidRequestPDU when the PDU is empty or longer than 253 bytes.
EncodeResult encode(const ModbusTCPRequest& request, std::uint16_t transactionIdentifier);

// Checks a received frame against the request that was sent and the
// transaction identifier it carried; the first failed check decides the error.
// The frame is taken by value so that a caller can move it into rawFrame.
DecodeResult decode(std::vector<std::uint8_t> frame, const ModbusTCPRequest& request,
                    std::uint16_t expectedTransactionIdentifier);
DecodeResult decode(std::span<const std::uint8_t> frame, const ModbusTCPRequest& request,
                    std::uint16_t expectedTransactionIdentifier);

} // namespace ModbusTCPCodec

#pragma once

// Checks a response PDU against the request that was sent and decodes it. Pure
// functions over their arguments: no state, safe on any thread.

#include "engine/ModbusResponseData.h"
#include "engine/ParsedModbusResponse.h"
#include "engine/ResponseParseError.h"
#include "modbus/ModbusTCPTypes.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

using ResponseParseResult = std::variant<ParsedModbusResponse, ResponseParseError>;

// functionCode and requestData are the ModbusOperation that was sent (requestData
// without the function code). The response is taken by value: the parsed
// response keeps it, and a caller that is done with its own moves it in.
ResponseParseResult parseResponse(ModbusTCPResponse response, std::uint8_t functionCode,
                                  std::span<const std::uint8_t> requestData);

// The per-code parsers behind parseResponse. pdu is the whole response PDU (byte 0
// is the function code, already checked against the request).
using ResponseDataResult = std::variant<ModbusResponseData, ResponseParseError>;

ResponseDataResult parseReadBitsResponse(std::span<const std::uint8_t> pdu,
                                         std::span<const std::uint8_t> requestData);
ResponseDataResult parseReadRegistersResponse(std::uint8_t functionCode,
                                              std::span<const std::uint8_t> pdu,
                                              std::span<const std::uint8_t> requestData);
ResponseDataResult parseWriteSingleResponse(std::uint8_t functionCode,
                                            std::span<const std::uint8_t> pdu,
                                            std::span<const std::uint8_t> requestData);
ResponseDataResult parseWriteMultipleResponse(std::uint8_t functionCode,
                                              std::span<const std::uint8_t> pdu,
                                              std::span<const std::uint8_t> requestData);
ResponseDataResult parseDeviceIdentificationResponse(std::span<const std::uint8_t> pdu,
                                                     std::span<const std::uint8_t> requestData);

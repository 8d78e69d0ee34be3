#pragma once

// Turns a stored Request into the immutable snapshot an execution works on,
// with the request PDU data checked against the limits of its function.

#include "engine/ModbusOperation.h"
#include "engine/RequestBuildError.h"
#include "engine/RequestExecutionSnapshot.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace DBSchemaV1 {
class DBModelRequest;
}

using RequestSnapshotResult = std::variant<RequestExecutionSnapshot, RequestBuildError>;

// Reads the Request, its Device and its Function and changes nothing. Whether the
// Request is enabled is left to the caller.
RequestSnapshotResult buildRequestSnapshot(const DBSchemaV1::DBModelRequest& request);

// The per-code builders: the operation (function code and data), or the sentence
// of the first failed check (an invalidConfiguration).
using PDUBuildResult = std::variant<ModbusOperation, std::string>;

// Codes 1 and 2; functionName begins the sentences ("Read Coils", "Read Discrete Inputs").
PDUBuildResult buildReadBitsPDU(const DBSchemaV1::DBModelRequest& request,
                                std::uint8_t functionCode, std::string_view functionName);
PDUBuildResult buildReadHoldingRegistersPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildReadInputRegistersPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildWriteSingleCoilPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildWriteSingleRegisterPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildWriteMultipleCoilsPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildWriteMultipleRegistersPDU(const DBSchemaV1::DBModelRequest& request);
PDUBuildResult buildReadDeviceIdentificationPDU(const DBSchemaV1::DBModelRequest& request);

// The data of codes 15 and 16 from lists indexed by absolute address (entry n is
// address n). A list that does not reach start + quantity - 1 is refused, never
// read past its end.
PDUBuildResult encodeWriteMultipleCoils(std::uint16_t start, std::uint16_t quantity,
                                        std::span<const bool> states);
PDUBuildResult encodeWriteMultipleRegisters(std::uint16_t start, std::uint16_t quantity,
                                            std::span<const std::uint16_t> values);

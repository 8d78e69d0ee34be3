#pragma once

#include "engine/ModbusResponseData.h"
#include "engine/ModbusResponseType.h"
#include "modbus/ModbusTCPTypes.h"

// An answer that passed the response parser: its kind, its decoded content and the
// response exactly as the client returned it.
struct ParsedModbusResponse {
    ModbusResponseType responseType;
    ModbusResponseData data;
    ModbusTCPResponse rawResponse;

    friend bool operator==(const ParsedModbusResponse&, const ParsedModbusResponse&) = default;
};

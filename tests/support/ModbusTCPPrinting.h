// Readable GoogleTest output for the Modbus TCP client's values, e.g.
// "connectionFailed(Connection refused)" instead of a dump of object bytes.
// Include it in a test that compares ModbusTCPResult or ModbusTCPResponse values.
#pragma once

#include "modbus/ModbusTCPTypes.h"

#include <ostream>

inline void PrintTo(const ModbusTCPResult& result, std::ostream* os) {
    *os << describe(result);
}

inline void PrintTo(const ModbusTCPResponse& response, std::ostream* os) {
    *os << describe(ModbusTCPResult{ModbusTCPResult::Success{response}});
}

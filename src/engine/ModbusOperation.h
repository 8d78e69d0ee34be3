#pragma once

#include <cstdint>
#include <vector>

// The operation an execution sends: the function code and the request PDU data
// that follows it (all multi-byte fields big-endian).
struct ModbusOperation {
    std::uint8_t functionCode = 0;
    std::vector<std::uint8_t> data;

    // The whole request PDU: the function code followed by the data.
    std::vector<std::uint8_t> pdu() const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(data.size() + 1);
        bytes.push_back(functionCode);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    }

    friend bool operator==(const ModbusOperation&, const ModbusOperation&) = default;
};

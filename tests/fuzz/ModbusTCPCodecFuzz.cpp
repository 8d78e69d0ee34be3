// Fuzzes the MBAP codec's decode with arbitrary frames and requests, and
// checks what a decoded response promises; encode's frames must decode back.
#include "modbus/ModbusTCPCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first four bytes choose the request (unit, function code) and the
    // expected transaction identifier; the rest is the received frame.
    if (size < 4) {
        return 0;
    }
    const std::uint8_t unit = data[0];
    const std::uint8_t functionCode = data[1];
    const auto expected = static_cast<std::uint16_t>((data[2] << 8) | data[3]);
    const std::span<const std::uint8_t> frame(data + 4, size - 4);
    const ModbusTCPRequest request{ModbusTCPEndpoint{"127.0.0.1", 502, unit}, {functionCode}};

    const auto decoded = ModbusTCPCodec::decode(frame, request, expected);
    if (const auto* response = std::get_if<ModbusTCPResponse>(&decoded)) {
        require(response->rawFrame.size() == frame.size());
        require(std::equal(frame.begin(), frame.end(), response->rawFrame.begin()));
        require(response->rawFrame.size() >= 8 && response->rawFrame.size() <= 260);
        require(response->pdu.size() + 7 == response->rawFrame.size());
        require(response->transactionIdentifier == expected);
        require(response->unitIdentifier == unit);
        const std::uint8_t answered = response->pdu.front();
        require(answered == functionCode ||
                (answered == (functionCode | 0x80U) && response->pdu.size() == 2));
        if (response->exceptionCode()) {
            require(response->isException() && response->pdu.size() == 2);
        }
    }

    // Whatever the frame bytes are as a request PDU: encode, then decode back.
    const ModbusTCPRequest asRequest{ModbusTCPEndpoint{"127.0.0.1", 502, unit},
                                     std::vector<std::uint8_t>(frame.begin(), frame.end())};
    const auto encoded = ModbusTCPCodec::encode(asRequest, expected);
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&encoded)) {
        require(!frame.empty() && frame.size() <= 253);
        const auto back = ModbusTCPCodec::decode(*bytes, asRequest, expected);
        const auto* response = std::get_if<ModbusTCPResponse>(&back);
        require(response != nullptr);
        require(response->pdu == asRequest.pdu && response->rawFrame == *bytes);
    } else {
        require(frame.empty() || frame.size() > 253);
    }
    return 0;
}

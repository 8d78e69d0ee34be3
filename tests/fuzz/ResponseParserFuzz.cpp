// libFuzzer target for the response parser: any function code, request data and
// response PDU must give a value or an error, never a crash or undefined behaviour.

#include "engine/ResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: function code, request data length, request data, then the PDU.
    if (size < 2)
        return 0;
    const std::uint8_t functionCode = data[0];
    const std::size_t requestLength = std::min<std::size_t>(data[1], size - 2);
    const std::span<const std::uint8_t> input(data + 2, size - 2);
    const std::vector<std::uint8_t> requestData(input.begin(), input.begin() + requestLength);

    ModbusTCPResponse response;
    response.pdu.assign(input.begin() + requestLength, input.end());
    response.rawFrame = response.pdu;

    const ResponseParseResult result = parseResponse(response, functionCode, requestData);
    if (const auto* parsed = std::get_if<ParsedModbusResponse>(&result)) {
        // Touch the decoded texts so that a bad length or a bad decode shows up.
        if (const auto* identification = parsed->data.get<DeviceIdentificationResponse>()) {
            std::size_t total = 0;
            for (const auto& object : identification->objects)
                total += object.value.size();
            if (total > 4 * response.pdu.size())
                __builtin_trap();
        }
    }
    return 0;
}

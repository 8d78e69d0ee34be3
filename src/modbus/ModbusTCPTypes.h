// Values that pass in and out of the Modbus TCP client and its frame codec.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Where one transaction goes. An empty host is refused by the client.
struct ModbusTCPEndpoint {
    std::string host;
    std::uint16_t port = 502;
    std::uint8_t unitIdentifier = 1;

    bool operator==(const ModbusTCPEndpoint&) const = default;
};

// The input of one transaction: the request PDU is the function code followed
// by the function's data, 1 to 253 bytes for a frame to be built.
struct ModbusTCPRequest {
    ModbusTCPEndpoint endpoint;
    std::vector<std::uint8_t> pdu;

    bool operator==(const ModbusTCPRequest&) const = default;
};

// An answer frame that passed ModbusTCPCodec::decode.
struct ModbusTCPResponse {
    std::uint16_t transactionIdentifier = 0;
    std::uint8_t unitIdentifier = 0;
    std::vector<std::uint8_t> pdu;      // frame bytes 7 to the end
    std::vector<std::uint8_t> rawFrame; // the whole frame as received

    bool operator==(const ModbusTCPResponse&) const = default;

    // The function code has bit 7 set (a Modbus exception answer).
    bool isException() const { return !pdu.empty() && (pdu.front() & 0x80U) != 0; }
    // The exception code, only for a well-formed two-byte exception PDU.
    std::optional<std::uint8_t> exceptionCode() const {
        if (pdu.size() == 2 && (pdu.front() & 0x80U) != 0) {
            return pdu[1];
        }
        return std::nullopt;
    }
};

// Why a frame cannot be built or an answer frame is refused. The text form
// (toString) is the case name, shown to the user.
enum class ModbusTCPCodecError {
    invalidRequestPDU,
    incompleteResponse,
    invalidADULength,
    invalidProtocolIdentifier,
    transactionIdentifierMismatch,
    unitIdentifierMismatch,
    functionCodeMismatch,
    malformedExceptionResponse,
};

std::string_view toString(ModbusTCPCodecError error);

// The client's only output: one case per way a transaction ends.
struct ModbusTCPResult {
    struct Success {
        ModbusTCPResponse response;
        bool operator==(const Success&) const = default;
    };
    struct Exception {
        ModbusTCPResponse response;
        std::uint8_t code = 0;
        bool operator==(const Exception&) const = default;
    };
    struct ConnectionFailed {
        std::string message;
        bool operator==(const ConnectionFailed&) const = default;
    };
    struct InvalidResponse {
        std::string message;
        bool operator==(const InvalidResponse&) const = default;
    };
    struct Timeout {
        bool operator==(const Timeout&) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };

    using Value =
        std::variant<Success, Exception, ConnectionFailed, InvalidResponse, Timeout, Cancelled>;
    Value value;

    bool operator==(const ModbusTCPResult&) const = default;

    template <class Case> bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case> const Case* get() const { return std::get_if<Case>(&value); }
    template <class Case> Case* get() { return std::get_if<Case>(&value); }
};

// One line for logs and test output, e.g. "connectionFailed(Connection refused)".
std::string describe(const ModbusTCPResult& result);

// The client's two time-outs in seconds.
struct ModbusTCPClientConfiguration {
    double connectionTimeout = 3.0; // from the start of the connection until it is ready
    double responseTimeout = 3.0;   // sending the request frame and reading the whole answer

    bool operator==(const ModbusTCPClientConfiguration&) const = default;
};

// Why reading one identification category stopped.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct DeviceIdentificationFailure {
    struct ModbusException { // the Device answered with an exception response
        std::uint8_t code = 0;
        friend bool operator==(const ModbusException&, const ModbusException&) = default;
    };
    struct ConnectionFailed { // transport failure, with the client's text
        std::string message;
        friend bool operator==(const ConnectionFailed&, const ConnectionFailed&) = default;
    };
    struct InvalidResponse { // an invalid frame, PDU or response content
        std::string message;
        friend bool operator==(const InvalidResponse&, const InvalidResponse&) = default;
    };
    struct Timeout { // the client's time-out expired
        friend bool operator==(const Timeout&, const Timeout&) = default;
    };

    using Value = std::variant<ModbusException, ConnectionFailed, InvalidResponse, Timeout>;
    Value value = Timeout{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static DeviceIdentificationFailure modbusException(std::uint8_t code) {
        return {ModbusException{code}};
    }
    static DeviceIdentificationFailure connectionFailed(std::string message) {
        return {ConnectionFailed{std::move(message)}};
    }
    static DeviceIdentificationFailure invalidResponse(std::string message) {
        return {InvalidResponse{std::move(message)}};
    }
    static DeviceIdentificationFailure timeout() { return {Timeout{}}; }

    friend bool operator==(const DeviceIdentificationFailure&,
                           const DeviceIdentificationFailure&) = default;
};

// One line for test output, e.g. "timeout" or "modbusException(2)".
std::string describe(const DeviceIdentificationFailure& failure);

// The outcome of one request of an execution.
#pragma once

#include "engine/DeviceIdentificationExecutionResult.h"
#include "engine/ParsedModbusResponse.h"

#include <cstdint>
#include <string>
#include <variant>

struct RequestExecutionResult {
    struct Success { // a normal response that parsed
        ParsedModbusResponse response;
        friend bool operator==(const Success&, const Success&) = default;
    };
    struct DeviceIdentification { // function code 43: both categories, each with its outcome
        DeviceIdentificationExecutionResult result;
        friend bool operator==(const DeviceIdentification&, const DeviceIdentification&) = default;
    };
    struct ModbusException { // the Device answered with this exception code
        std::uint8_t code = 0;
        friend bool operator==(const ModbusException&, const ModbusException&) = default;
    };
    struct ConnectionFailed { // connecting, sending or receiving failed; the client's text
        std::string message;
        friend bool operator==(const ConnectionFailed&, const ConnectionFailed&) = default;
    };
    struct InvalidResponse { // the frame, the PDU or its content was not acceptable
        std::string message;
        friend bool operator==(const InvalidResponse&, const InvalidResponse&) = default;
    };
    struct InvalidRequest { // the request cannot run as configured
        std::string message;
        friend bool operator==(const InvalidRequest&, const InvalidRequest&) = default;
    };
    struct DeviceBusy { // held by another execution, and waiting is off
        friend bool operator==(const DeviceBusy&, const DeviceBusy&) = default;
    };
    struct DeviceBusyTimeout { // waited in line for the whole waiting time
        friend bool operator==(const DeviceBusyTimeout&, const DeviceBusyTimeout&) = default;
    };
    struct Timeout { // the client's connection or response time-out expired
        friend bool operator==(const Timeout&, const Timeout&) = default;
    };
    struct Cancelled { // the execution was stopped before, during or right after the request
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };

    using Value = std::variant<Success, DeviceIdentification, ModbusException, ConnectionFailed,
                               InvalidResponse, InvalidRequest, DeviceBusy, DeviceBusyTimeout,
                               Timeout, Cancelled>;
    Value value = Cancelled{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static RequestExecutionResult success(ParsedModbusResponse response) {
        return {Success{std::move(response)}};
    }
    static RequestExecutionResult deviceIdentification(DeviceIdentificationExecutionResult result) {
        return {DeviceIdentification{std::move(result)}};
    }
    static RequestExecutionResult modbusException(std::uint8_t code) {
        return {ModbusException{code}};
    }
    static RequestExecutionResult connectionFailed(std::string message) {
        return {ConnectionFailed{std::move(message)}};
    }
    static RequestExecutionResult invalidResponse(std::string message) {
        return {InvalidResponse{std::move(message)}};
    }
    static RequestExecutionResult invalidRequest(std::string message) {
        return {InvalidRequest{std::move(message)}};
    }
    static RequestExecutionResult deviceBusy() { return {DeviceBusy{}}; }
    static RequestExecutionResult deviceBusyTimeout() { return {DeviceBusyTimeout{}}; }
    static RequestExecutionResult timeout() { return {Timeout{}}; }
    static RequestExecutionResult cancelled() { return {Cancelled{}}; }

    friend bool operator==(const RequestExecutionResult&, const RequestExecutionResult&) = default;
};

// One line for logs and test output, e.g. "invalidRequest(The Request is disabled.)".
std::string describe(const RequestExecutionResult& result);

/*
 * Holds a parsed answer's decoded content as a variant with one alternative per function kind,
 * plus None for exception answers. Callers test the case with is<C>() and read it with get<C>(); a
 * default-constructed value holds None.
 */
#pragma once

#include "engine/DeviceIdentificationResponse.h"

#include <cstdint>
#include <variant>
#include <vector>

// The decoded content of an answer, one case per kind of function.
struct ModbusResponseData {
    // Shared by both bit-reading codes; the code itself is not kept, so the two cannot be told
    // apart from this value alone.
    struct ReadBits { // codes 1 and 2
        std::uint16_t startAddress = 0;
        // std::vector<bool> is packed, so its elements are proxies rather than bool references.
        std::vector<bool> states;
        friend bool operator==(const ReadBits&, const ReadBits&) = default;
    };
    struct ReadRegisters { // codes 3 and 4
        std::uint16_t startAddress = 0;
        std::vector<std::uint16_t> values;
        friend bool operator==(const ReadRegisters&, const ReadRegisters&) = default;
    };
    struct WriteSingleCoil { // code 5
        std::uint16_t address = 0;
        bool state = false;
        friend bool operator==(const WriteSingleCoil&, const WriteSingleCoil&) = default;
    };
    struct WriteSingleRegister { // code 6
        std::uint16_t address = 0;
        std::uint16_t value = 0;
        friend bool operator==(const WriteSingleRegister&, const WriteSingleRegister&) = default;
    };
    struct WriteMultipleCoils { // code 15
        std::uint16_t startAddress = 0;
        std::uint16_t quantity = 0;
        friend bool operator==(const WriteMultipleCoils&, const WriteMultipleCoils&) = default;
    };
    struct WriteMultipleRegisters { // code 16
        std::uint16_t startAddress = 0;
        std::uint16_t quantity = 0;
        friend bool operator==(const WriteMultipleRegisters&,
                               const WriteMultipleRegisters&) = default;
    };
    // Code 43 carries a DeviceIdentificationResponse.
    struct Custom { // declared for other function codes; the parser never produces it
        std::uint8_t functionCode = 0;
        std::vector<std::uint8_t> data;
        friend bool operator==(const Custom&, const Custom&) = default;
    };
    struct None { // the data of an exception answer
        friend bool operator==(const None&, const None&) = default;
    };

    using Value = std::variant<ReadBits, ReadRegisters, WriteSingleCoil, WriteSingleRegister,
                               WriteMultipleCoils, WriteMultipleRegisters,
                               DeviceIdentificationResponse, Custom, None>;
    Value value = None{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    // Returns null when the value holds another alternative, so it doubles as a checked test.
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    // Values holding different alternatives are never equal; the same alternatives compare field
    // by field.
    friend bool operator==(const ModbusResponseData&, const ModbusResponseData&) = default;
};

/*
 * Tells a Modbus exception answer, with its exception code, from a normal one; the factories build
 * the two cases and isException() and exceptionCode() query them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

// Whether a parsed answer is a Modbus exception (with its code) or a normal answer.
struct ModbusResponseType {
    struct Exception {
        std::uint8_t code = 0;
        friend bool operator==(const Exception&, const Exception&) = default;
    };
    struct Normal {
        friend bool operator==(const Normal&, const Normal&) = default;
    };

    using Value = std::variant<Exception, Normal>;
    // A default-constructed value is a normal answer.
    Value value = Normal{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static ModbusResponseType exception(std::uint8_t code) { return {Exception{code}}; }
    static ModbusResponseType normal() { return {Normal{}}; }

    bool isException() const { return std::holds_alternative<Exception>(value); }
    // Empty for a normal answer, so an exception with code 0 is still told apart.
    std::optional<std::uint8_t> exceptionCode() const {
        if (const auto* e = std::get_if<Exception>(&value))
            return e->code;
        return std::nullopt;
    }

    friend bool operator==(const ModbusResponseType&, const ModbusResponseType&) = default;
};

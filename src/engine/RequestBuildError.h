/*
 * Describes why a Request cannot become a snapshot, as one of four cases built by the static
 * factories and inspected with is<C>() and get<C>(); message() turns any case into text.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// Why a Request cannot be turned into a snapshot. message() is the sentence the
// engine shows for an invalid request.
struct RequestBuildError {
    struct UnsupportedFunction {
        std::uint8_t functionCode = 0;
        friend bool operator==(const UnsupportedFunction&, const UnsupportedFunction&) = default;
    };
    struct InvalidConfiguration {
        // Shown as it is: message() returns it unchanged.
        std::string message;
        friend bool operator==(const InvalidConfiguration&, const InvalidConfiguration&) = default;
    };
    struct MissingDevice {
        friend bool operator==(const MissingDevice&, const MissingDevice&) = default;
    };
    struct MissingFunction {
        friend bool operator==(const MissingFunction&, const MissingFunction&) = default;
    };

    using Value =
        std::variant<UnsupportedFunction, InvalidConfiguration, MissingDevice, MissingFunction>;
    // With no initializer, a default-constructed value holds UnsupportedFunction with code 0, the
    // variant's first alternative.
    Value value;

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static RequestBuildError unsupportedFunction(std::uint8_t functionCode) {
        return {UnsupportedFunction{functionCode}};
    }
    static RequestBuildError invalidConfiguration(std::string message) {
        return {InvalidConfiguration{std::move(message)}};
    }
    static RequestBuildError missingDevice() { return {MissingDevice{}}; }
    static RequestBuildError missingFunction() { return {MissingFunction{}}; }

    std::string message() const;

    // Equal only when both hold the same case with equal fields.
    friend bool operator==(const RequestBuildError&, const RequestBuildError&) = default;
};

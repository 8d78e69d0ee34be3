#pragma once

#include <string>
#include <variant>

// Why the response parser refused an answer.
struct ResponseParseError {
    struct InvalidLength { // the PDU, or the request data it is compared with, has a wrong length
        friend bool operator==(const InvalidLength&, const InvalidLength&) = default;
    };
    struct FunctionCodeMismatch { // the PDU's function code is not the requested one
        friend bool operator==(const FunctionCodeMismatch&, const FunctionCodeMismatch&) = default;
    };
    struct Malformed { // any other defect, with the sentence to show
        std::string message;
        friend bool operator==(const Malformed&, const Malformed&) = default;
    };

    using Value = std::variant<InvalidLength, FunctionCodeMismatch, Malformed>;
    Value value;

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static ResponseParseError invalidLength() { return {InvalidLength{}}; }
    static ResponseParseError functionCodeMismatch() { return {FunctionCodeMismatch{}}; }
    static ResponseParseError malformed(std::string message) {
        return {Malformed{std::move(message)}};
    }

    // The sentence an execution reports for this error as an invalid response.
    std::string message() const;

    friend bool operator==(const ResponseParseError&, const ResponseParseError&) = default;
};

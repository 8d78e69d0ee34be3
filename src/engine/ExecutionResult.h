// The outcome of a whole execution, Request or Macro.
#pragma once

#include "engine/ExecutionFailure.h"

#include <string>
#include <variant>

struct ExecutionResult {
    struct Success {
        friend bool operator==(const Success&, const Success&) = default;
    };
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    struct Failed {
        ExecutionFailure failure;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    using Value = std::variant<Success, Cancelled, Failed>;
    Value value = Cancelled{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static ExecutionResult success() { return {Success{}}; }
    static ExecutionResult cancelled() { return {Cancelled{}}; }
    static ExecutionResult failed(ExecutionFailure failure) { return {Failed{std::move(failure)}}; }
    // failed(requestFailed(requestID, result))
    static ExecutionResult requestFailed(QUuid requestID, RequestExecutionResult result) {
        return failed(ExecutionFailure::requestFailed(requestID, std::move(result)));
    }
    // failed(invalidMacro(message))
    static ExecutionResult invalidMacro(std::string message) {
        return failed(ExecutionFailure::invalidMacro(std::move(message)));
    }

    // The final result of a single Request that ended with `result`:
    // success for success (and for device identification with both categories
    // read to their end), cancelled for cancelled, otherwise requestFailed.
    static ExecutionResult ofRequest(const QUuid& requestID, const RequestExecutionResult& result);

    friend bool operator==(const ExecutionResult&, const ExecutionResult&) = default;
};

std::string describe(const ExecutionResult& result);

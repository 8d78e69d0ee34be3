// Why an execution failed.
#pragma once

#include "engine/RequestExecutionResult.h"

#include <QUuid>

#include <string>
#include <variant>

struct ExecutionFailure {
    struct InvalidMacro { // the Macro failed its checks; the sentence says why
        std::string message;
        friend bool operator==(const InvalidMacro&, const InvalidMacro&) = default;
    };
    // A single Request, or the first Macro step that did not succeed, ended with
    // this result (never success, never cancelled).
    struct RequestFailed {
        QUuid requestID;
        RequestExecutionResult result;
        friend bool operator==(const RequestFailed&, const RequestFailed&) = default;
    };

    using Value = std::variant<InvalidMacro, RequestFailed>;
    Value value = InvalidMacro{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static ExecutionFailure invalidMacro(std::string message) {
        return {InvalidMacro{std::move(message)}};
    }
    static ExecutionFailure requestFailed(QUuid requestID, RequestExecutionResult result) {
        return {RequestFailed{requestID, std::move(result)}};
    }

    friend bool operator==(const ExecutionFailure&, const ExecutionFailure&) = default;
};

std::string describe(const ExecutionFailure& failure);

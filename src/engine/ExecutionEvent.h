// One event of an execution's event stream. A stream reads: started, then a
// requestStarted and requestCompleted pair per request that ran, then
// completed, after which it ends. A cancelled execution's stream ends at once,
// without completed.
#pragma once

#include "engine/ExecutionResult.h"
#include "engine/RequestExecutionResult.h"

#include <QUuid>

#include <string>
#include <variant>

struct ExecutionEvent {
    struct Started { // first event of every execution
        friend bool operator==(const Started&, const Started&) = default;
    };
    struct RequestStarted { // a request begins (the Request's requestID)
        QUuid requestID;
        friend bool operator==(const RequestStarted&, const RequestStarted&) = default;
    };
    struct RequestCompleted { // that request has ended; its Device is already released
        QUuid requestID;
        RequestExecutionResult result;
        friend bool operator==(const RequestCompleted&, const RequestCompleted&) = default;
    };
    struct Completed { // the execution has ended; always the last event
        ExecutionResult result;
        friend bool operator==(const Completed&, const Completed&) = default;
    };

    using Value = std::variant<Started, RequestStarted, RequestCompleted, Completed>;
    Value value = Started{};

    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    static ExecutionEvent started() { return {Started{}}; }
    static ExecutionEvent requestStarted(QUuid requestID) { return {RequestStarted{requestID}}; }
    static ExecutionEvent requestCompleted(QUuid requestID, RequestExecutionResult result) {
        return {RequestCompleted{requestID, std::move(result)}};
    }
    static ExecutionEvent completed(ExecutionResult result) {
        return {Completed{std::move(result)}};
    }

    friend bool operator==(const ExecutionEvent&, const ExecutionEvent&) = default;
};

std::string describe(const ExecutionEvent& event);

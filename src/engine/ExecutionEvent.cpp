/*
 * Turns an execution event into a short text such as requestCompleted(id, result), with
 * identifiers written without braces and results described by their own describe overloads.
 */
#include "engine/ExecutionEvent.h"

#include <type_traits>

std::string describe(const ExecutionEvent& event) {
    const auto id = [](const QUuid& uuid) {
        return uuid.toString(QUuid::WithoutBraces).toStdString();
    };
    // Each alternative gets its own branch at compile time; the final else serves Completed, the
    // one alternative left.
    return std::visit(
        [&](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            using E = ExecutionEvent;
            if constexpr (std::is_same_v<C, E::Started>) {
                return "started";
            } else if constexpr (std::is_same_v<C, E::RequestStarted>) {
                return "requestStarted(" + id(c.requestID) + ")";
            } else if constexpr (std::is_same_v<C, E::RequestCompleted>) {
                return "requestCompleted(" + id(c.requestID) + ", " + describe(c.result) + ")";
            } else {
                return "completed(" + describe(c.result) + ")";
            }
        },
        event.value);
}

/*
 * Writes a failure as invalidMacro(message) or requestFailed(id, result).
 */
#include "engine/ExecutionFailure.h"

std::string describe(const ExecutionFailure& failure) {
    if (const auto* invalid = failure.get<ExecutionFailure::InvalidMacro>()) {
        return "invalidMacro(" + invalid->message + ")";
    }
    // RequestFailed is the only other alternative, so this get always finds it.
    const auto& failed = std::get<ExecutionFailure::RequestFailed>(failure.value);
    return "requestFailed(" + failed.requestID.toString(QUuid::WithoutBraces).toStdString() + ", " +
           describe(failed.result) + ")";
}

/*
 * Maps one Request's outcome onto the outcome of a whole execution, and renders any
 * ExecutionResult as short text.
 */
#include "engine/ExecutionResult.h"

ExecutionResult ExecutionResult::ofRequest(const QUuid& requestID,
                                           const RequestExecutionResult& result) {
    if (result.is<RequestExecutionResult::Success>()) {
        return success();
    }
    // A device identification counts as success only when its own result is a success; any other
    // identification outcome that is not cancelled falls through to requestFailed.
    if (const auto* identification = result.get<RequestExecutionResult::DeviceIdentification>();
        identification != nullptr && identification->result.isSuccess()) {
        return success();
    }
    if (result.is<RequestExecutionResult::Cancelled>()) {
        return cancelled();
    }
    return requestFailed(requestID, result);
}

std::string describe(const ExecutionResult& result) {
    if (result.is<ExecutionResult::Success>()) {
        return "success";
    }
    if (result.is<ExecutionResult::Cancelled>()) {
        return "cancelled";
    }
    return "failed(" + describe(std::get<ExecutionResult::Failed>(result.value).failure) + ")";
}

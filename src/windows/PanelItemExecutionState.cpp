/*
 * Turns a completed execution's result into the mark its button shows. The checks run in order:
 * success, cancelled, busy, then failed.
 */
#include "windows/PanelItemExecutionState.h"

#include "engine/ExecutionResult.h"

PanelItemExecutionState PanelItemExecutionState::outcome(const ExecutionResult& result) {
    if (result.is<ExecutionResult::Success>()) {
        return of(Kind::success);
    }
    if (result.is<ExecutionResult::Cancelled>()) {
        return of(Kind::cancelled);
    }
    // Neither success nor cancelled, so the result is read as Failed. Only a failed Request with
    // DeviceBusy or DeviceBusyTimeout counts as busy.
    const ExecutionFailure& failure = result.get<ExecutionResult::Failed>()->failure;
    if (const auto* requestFailed = failure.get<ExecutionFailure::RequestFailed>()) {
        const RequestExecutionResult& request = requestFailed->result;
        if (request.is<RequestExecutionResult::DeviceBusy>() ||
            request.is<RequestExecutionResult::DeviceBusyTimeout>()) {
            return of(Kind::busy);
        }
    }
    return of(Kind::failed);
}

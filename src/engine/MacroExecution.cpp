/*
 * Validates a stored Macro into a MacroExecutionSnapshot and runs such a snapshot.
 * makeMacroSnapshot checks the Macro and then each step in sequence order, returning the first
 * failing check as a MacroBuildError whose sentence comes from the MacroText helpers. executeMacro
 * works only on the snapshot: per step it checks for a stop, sends requestStarted, awaits
 * executeRequest, sends requestCompleted, ends at the first result that is not a success, then
 * waits the step's delay. Events go out through the context's publisher, which may be empty.
 */
#include "engine/MacroExecution.h"

#include "model/DBStoredOrder.h"

#include "engine/CancellableSleep.h"
#include "engine/ExecutionManager.h"
#include "engine/RequestExecution.h"
#include "engine/RequestSnapshotBuilder.h"
#include "model/DBModelFunction.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelRequest.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// Wraps a name for the messages below, e.g. Pump gives Request 'Pump'.
std::string quoted(const std::string& requestName) {
    return "Request '" + requestName + "'";
}

// An empty publisher (a context made without a stream) sends nothing.
void send(const ExecutionContext& context, ExecutionEvent event) {
    if (context.publish) {
        context.publish(std::move(event));
    }
}

} // namespace

std::string MacroText::noFunction(const std::string& requestName) {
    return quoted(requestName) + " has no Function assigned.";
}
std::string MacroText::notWrite(const std::string& requestName) {
    return quoted(requestName) + " is not a Write Request.";
}
std::string MacroText::invalidDelay(const std::string& requestName) {
    return quoted(requestName) + " has an invalid delay period.";
}
std::string MacroText::requestDisabled(const std::string& requestName) {
    return quoted(requestName) + " is disabled.";
}
std::string MacroText::requestInvalid(const std::string& requestName,
                                      const std::string& buildErrorMessage) {
    return quoted(requestName) + ": " + buildErrorMessage;
}

MacroSnapshotResult ExecutionManager::makeMacroSnapshot(const DBSchemaV1::DBModelMacro& macro) {
    using DBSchemaV1::DBModelMacroRequest;
    if (!macro.enabled()) {
        return MacroBuildError{MacroText::disabled};
    }
    QList<DBModelMacroRequest*> steps = macro.macrosRequests();
    if (steps.isEmpty()) {
        return MacroBuildError{MacroText::empty};
    }
    // Equal sequence numbers run in the order the steps were made: the order
    // the Macro editor and every window list them in, the same in every run.
    steps = DBStoredOrder::bySequence(std::move(steps));

    MacroExecutionSnapshot snapshot;
    snapshot.macroID = macro.macroID();
    snapshot.requests.reserve(static_cast<std::size_t>(steps.size()));
    // Within a step the checks run in this order and the first one that fails is reported, so a
    // step with no Function that is also disabled reports noFunction.
    for (const DBModelMacroRequest* step : steps) {
        const DBSchemaV1::DBModelRequest* request = step->request();
        if (request == nullptr) {
            return MacroBuildError{MacroText::stepWithoutRequest};
        }
        // The name is read before any check so that every per-step message can quote it.
        const std::string name = request->name().toStdString();
        const DBSchemaV1::DBModelFunction* function = request->function();
        if (function == nullptr) {
            return MacroBuildError{MacroText::noFunction(name)};
        }
        if (!function->isWrite()) {
            return MacroBuildError{MacroText::notWrite(name)};
        }
        // A delay of 0 passes and means the next step starts without waiting.
        if (step->delayPeriod() < 0) {
            return MacroBuildError{MacroText::invalidDelay(name)};
        }
        if (!request->enabled()) {
            return MacroBuildError{MacroText::requestDisabled(name)};
        }
        RequestSnapshotResult built = buildRequestSnapshot(*request);
        // An unbuildable Request keeps its own sentence behind the name, e.g. Request 'Pump':
        // Function Code 7 is not supported.
        if (const auto* error = std::get_if<RequestBuildError>(&built)) {
            return MacroBuildError{MacroText::requestInvalid(name, error->message())};
        }
        snapshot.requests.push_back(
            {std::get<RequestExecutionSnapshot>(std::move(built)), step->delayPeriod()});
    }
    return snapshot;
}

QCoro::Task<ExecutionResult> executeMacro(ExecutionContext context, MacroExecutionSnapshot snapshot,
                                          bool waitIfBusy) {
    for (const MacroRequestExecutionSnapshot& step : snapshot.requests) {
        const QUuid requestID = step.request.requestID;
        if (context.isCancelled()) {
            co_return ExecutionResult::cancelled();
        }
        send(context, ExecutionEvent::requestStarted(requestID));
        // Reserves the step's Device, runs it and releases it, so the Device
        // is free for others during the delay that follows.
        RequestExecutionResult result = co_await executeRequest(context, step.request, waitIfBusy);
        send(context, ExecutionEvent::requestCompleted(requestID, result));
        // A cancelled step ends the Macro as cancelled, not failed, and no delay is waited.
        if (result.is<RequestExecutionResult::Cancelled>()) {
            co_return ExecutionResult::cancelled();
        }
        // Any other non-success, such as a timeout or a Modbus exception, ends the Macro as
        // requestFailed carrying this step's ID and result.
        if (!result.is<RequestExecutionResult::Success>()) {
            co_return ExecutionResult::requestFailed(requestID, std::move(result));
        }
        if (step.delayPeriod > 0) {
            const SleepOutcome slept = co_await cancellableSleep(
                std::chrono::milliseconds(step.delayPeriod), context.stop);
            if (slept == SleepOutcome::stopped) {
                co_return ExecutionResult::cancelled();
            }
        }
        // Checked after every step even without a delay, so a stop seen after the last step
        // succeeded still turns the Macro's result into cancelled.
        if (context.isCancelled()) {
            co_return ExecutionResult::cancelled();
        }
    }
    co_return ExecutionResult::success();
}

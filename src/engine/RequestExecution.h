// One Modbus operation of an execution: reserve the Device, run the
// operation, release the Device, and report everything as a
// RequestExecutionResult. Serves single Requests and every Macro step.
// Runs on the main thread between its waits; nothing here throws.
#pragma once

#include "engine/EventLoopTask.h"
#include "engine/ExecutionContext.h"
#include "engine/RequestExecutionResult.h"
#include "engine/RequestExecutionSnapshot.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <vector>

// Reserves the snapshot's Device (waiting in line when waitIfBusy), runs its
// operation (the device identification reads for function code 43, else
// one transaction) and always releases the Device before returning. A stop
// seen before or after the operation turns the result into `cancelled`.
QCoro::Task<RequestExecutionResult>
executeRequest(ExecutionContext context, RequestExecutionSnapshot snapshot, bool waitIfBusy);

// Takes the result of a Request run as a task of its own.
class RequestResultReceiver {
public:
    virtual void receive(RequestExecutionResult&& result) = 0;

protected:
    ~RequestResultReceiver() = default;
};

// executeRequest as a task that nobody awaits, for a Request executed on its
// own: it hands its result to `receiver`, which it keeps alive, instead of
// returning it, and so takes one coroutine rather than two. Its first step
// is taken from the event loop, after the caller has returned.
EventLoopTask executeRequestAndReport(ExecutionContext context, RequestExecutionSnapshot snapshot,
                                      bool waitIfBusy,
                                      std::shared_ptr<RequestResultReceiver> receiver);

// One transaction to the snapshot's Device with the given function code and
// request data (the snapshot's own operation is not used), the answer parsed
// against them. The caller holds the Device.
QCoro::Task<RequestExecutionResult> performModbusRequest(ExecutionContext context,
                                                         RequestExecutionSnapshot snapshot,
                                                         std::uint8_t functionCode,
                                                         std::vector<std::uint8_t> data);

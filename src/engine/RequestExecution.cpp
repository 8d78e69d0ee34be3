#include "engine/RequestExecution.h"

#include "engine/DeviceIdentificationExecution.h"
#include "engine/ResponseParser.h"
#include "modbus/EventLoopResumer.h"

#include <coroutine>
#include <type_traits>
#include <utility>

namespace {

constexpr std::uint8_t readDeviceIdentificationFunctionCode = 43;

RequestExecutionResult fromTransaction(ModbusTCPResult transaction, std::uint8_t functionCode,
                                       const std::vector<std::uint8_t>& data) {
    using R = RequestExecutionResult;
    return std::visit(
        [&](auto& c) -> R {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, ModbusTCPResult::Success>) {
                auto parsed = parseResponse(std::move(c.response), functionCode, data);
                if (auto* error = std::get_if<ResponseParseError>(&parsed)) {
                    return R::invalidResponse(error->message());
                }
                return R::success(std::move(std::get<ParsedModbusResponse>(parsed)));
            } else if constexpr (std::is_same_v<C, ModbusTCPResult::Exception>) {
                return R::modbusException(c.code);
            } else if constexpr (std::is_same_v<C, ModbusTCPResult::ConnectionFailed>) {
                return R::connectionFailed(std::move(c.message));
            } else if constexpr (std::is_same_v<C, ModbusTCPResult::InvalidResponse>) {
                return R::invalidResponse(std::move(c.message));
            } else if constexpr (std::is_same_v<C, ModbusTCPResult::Timeout>) {
                return R::timeout();
            } else {
                return R::cancelled();
            }
        },
        transaction.value);
}

ModbusTCPRequest transactionRequest(const RequestExecutionSnapshot& snapshot,
                                    std::uint8_t functionCode,
                                    const std::vector<std::uint8_t>& data) {
    ModbusTCPRequest request;
    request.endpoint = ModbusTCPEndpoint{snapshot.device.host, snapshot.device.port,
                                         snapshot.device.unitIdentifier};
    request.pdu.reserve(data.size() + 1);
    request.pdu.push_back(functionCode);
    request.pdu.insert(request.pdu.end(), data.begin(), data.end());
    return request;
}

// The result of a reservation that was not made.
RequestExecutionResult refusal(DeviceReservationResult reservation,
                               const ExecutionContext& context) {
    using R = RequestExecutionResult;
    switch (reservation) {
    case DeviceReservationResult::busy:
        return context.isCancelled() ? R::cancelled() : R::deviceBusy();
    case DeviceReservationResult::timedOut:
        return context.isCancelled() ? R::cancelled() : R::deviceBusyTimeout();
    case DeviceReservationResult::cancelled:
    case DeviceReservationResult::reserved:
        break;
    }
    return R::cancelled();
}

// What the steps below await is started by the functions that follow, so
// that their arguments and temporaries stay out of the steps' coroutine
// frame: every execution allocates one, and one past about 1 KiB leaves the
// allocator's fast path.

// Takes the snapshot's Device into `attempt` when it is free (and the
// execution not cancelled).
bool takeFreeDevice(const ExecutionContext& context, const RequestExecutionSnapshot& snapshot,
                    DeviceReservationAttempt& attempt) {
    if (context.isCancelled()) {
        return false;
    }
    auto reservation = context.reservations->tryReserve(snapshot.device.deviceID);
    if (!reservation) {
        return false;
    }
    attempt = {DeviceReservationResult::reserved, std::move(*reservation)};
    return true;
}

// The coroutine that refuses a held Device, or waits in line for it.
QCoro::Task<DeviceReservationAttempt> waitForDevice(const ExecutionContext& context,
                                                    const RequestExecutionSnapshot& snapshot,
                                                    bool waitIfBusy) {
    return context.reservations->reserve(snapshot.device.deviceID, waitIfBusy, context.stop);
}

// The snapshot's one transaction.
QCoro::Task<ModbusTCPResult> startTransaction(const ExecutionContext& context,
                                              const RequestExecutionSnapshot& snapshot) {
    const ModbusOperation& operation = snapshot.operation;
    return context.client->performTransaction(
        transactionRequest(snapshot, operation.functionCode, operation.data), context.stop);
}

// A Read Device Identification on a reserved Device. It takes its arguments
// by reference: the caller awaits it at once and outlives it.
QCoro::Task<RequestExecutionResult> identifyDevice(const ExecutionContext& context,
                                                   const RequestExecutionSnapshot& snapshot) {
    // Named, not a temporary of the co_await expression: gcc 12 can destroy
    // such temporaries of a coroutine call twice.
    const ModbusRequestPerformer perform = [context](const RequestExecutionSnapshot& device,
                                                     std::uint8_t functionCode,
                                                     std::vector<std::uint8_t> data) {
        return performModbusRequest(context, device, functionCode, std::move(data));
    };
    co_return co_await executeDeviceIdentification(snapshot, perform, context.stop);
}

// The steps of executeRequest, shared by the coroutine that returns the result
// and the one that hands it over: `begin` is awaited first, and what
// `deliver` makes of the result is what the coroutine returns. The result is
// passed on by reference, so that it is moved only where it comes to rest.
template <class Task, class Begin, class Deliver>
Task requestSteps(ExecutionContext context, RequestExecutionSnapshot snapshot, bool waitIfBusy,
                  Begin begin, Deliver deliver) {
    using R = RequestExecutionResult;
    co_await begin;
    // A free Device is taken at once; only a held one needs the coroutine
    // that refuses or waits in line.
    DeviceReservationAttempt attempt;
    if (!takeFreeDevice(context, snapshot, attempt)) {
        attempt = co_await waitForDevice(context, snapshot, waitIfBusy);
    }
    R result = R::cancelled();
    if (attempt.result != DeviceReservationResult::reserved) {
        result = refusal(attempt.result, context);
        co_return deliver(result);
    }

    // From here every path passes through the one release below (and the
    // reservation would release on destruction even if it did not).
    if (!context.isCancelled()) {
        if (snapshot.operation.functionCode == readDeviceIdentificationFunctionCode) {
            result = co_await identifyDevice(context, snapshot);
        } else {
            // The one transaction, awaited right here rather than through
            // performModbusRequest: a coroutine less to pass through.
            ModbusTCPResult transaction = co_await startTransaction(context, snapshot);
            result = fromTransaction(std::move(transaction), snapshot.operation.functionCode,
                                     snapshot.operation.data);
        }
    }
    if (context.isCancelled()) {
        result = R::cancelled();
    }
    attempt.reservation.release();
    co_return deliver(result);
}

} // namespace

QCoro::Task<RequestExecutionResult>
executeRequest(ExecutionContext context, RequestExecutionSnapshot snapshot, bool waitIfBusy) {
    return requestSteps<QCoro::Task<RequestExecutionResult>>(
        std::move(context), std::move(snapshot), waitIfBusy, std::suspend_never{},
        [](RequestExecutionResult& result) -> RequestExecutionResult&& {
            return std::move(result);
        });
}

EventLoopTask executeRequestAndReport(ExecutionContext context, RequestExecutionSnapshot snapshot,
                                      bool waitIfBusy,
                                      std::shared_ptr<RequestResultReceiver> receiver) {
    return requestSteps<EventLoopTask>(
        std::move(context), std::move(snapshot), waitIfBusy, ResumeFromEventLoop{},
        [receiver = std::move(receiver)](RequestExecutionResult& result) {
            receiver->receive(std::move(result));
        });
}

QCoro::Task<RequestExecutionResult> performModbusRequest(ExecutionContext context,
                                                         RequestExecutionSnapshot snapshot,
                                                         std::uint8_t functionCode,
                                                         std::vector<std::uint8_t> data) {
    if (context.isCancelled()) {
        co_return RequestExecutionResult::cancelled();
    }
    ModbusTCPRequest request = transactionRequest(snapshot, functionCode, data);
    ModbusTCPResult transaction =
        co_await context.client->performTransaction(std::move(request), context.stop);
    if (context.isCancelled()) {
        co_return RequestExecutionResult::cancelled();
    }
    co_return fromTransaction(std::move(transaction), functionCode, data);
}

#include "engine/RequestExecution.h"

#include "engine/DeviceIdentificationExecution.h"
#include "engine/ResponseParser.h"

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
                auto parsed = parseResponse(c.response, functionCode, data);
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

} // namespace

QCoro::Task<RequestExecutionResult>
executeRequest(ExecutionContext context, RequestExecutionSnapshot snapshot, bool waitIfBusy) {
    using R = RequestExecutionResult;
    auto attempt =
        co_await context.reservations->reserve(snapshot.device.deviceID, waitIfBusy, context.stop);
    switch (attempt.result) {
    case DeviceReservationResult::busy:
        co_return context.isCancelled() ? R::cancelled() : R::deviceBusy();
    case DeviceReservationResult::timedOut:
        co_return context.isCancelled() ? R::cancelled() : R::deviceBusyTimeout();
    case DeviceReservationResult::cancelled:
        co_return R::cancelled();
    case DeviceReservationResult::reserved:
        break;
    }

    // From here every path passes through the one release below (and the
    // reservation would release on destruction even if it did not).
    R result = R::cancelled();
    if (!context.isCancelled()) {
        if (snapshot.operation.functionCode == readDeviceIdentificationFunctionCode) {
            // Named, not a temporary of the co_await expression: gcc 12 can
            // destroy such temporaries of a coroutine call twice.
            const ModbusRequestPerformer perform = [context](const RequestExecutionSnapshot& device,
                                                             std::uint8_t functionCode,
                                                             std::vector<std::uint8_t> data) {
                return performModbusRequest(context, device, functionCode, std::move(data));
            };
            result = co_await executeDeviceIdentification(snapshot, perform, context.stop);
        } else {
            result = co_await performModbusRequest(
                context, snapshot, snapshot.operation.functionCode, snapshot.operation.data);
        }
    }
    if (context.isCancelled()) {
        result = R::cancelled();
    }
    attempt.reservation.release();
    co_return result;
}

QCoro::Task<RequestExecutionResult> performModbusRequest(ExecutionContext context,
                                                         RequestExecutionSnapshot snapshot,
                                                         std::uint8_t functionCode,
                                                         std::vector<std::uint8_t> data) {
    if (context.isCancelled()) {
        co_return RequestExecutionResult::cancelled();
    }
    ModbusTCPRequest request;
    request.endpoint = ModbusTCPEndpoint{snapshot.device.host, snapshot.device.port,
                                         snapshot.device.unitIdentifier};
    request.pdu.reserve(data.size() + 1);
    request.pdu.push_back(functionCode);
    request.pdu.insert(request.pdu.end(), data.begin(), data.end());

    ModbusTCPResult transaction =
        co_await context.client->performTransaction(std::move(request), context.stop);
    if (context.isCancelled()) {
        co_return RequestExecutionResult::cancelled();
    }
    co_return fromTransaction(std::move(transaction), functionCode, data);
}

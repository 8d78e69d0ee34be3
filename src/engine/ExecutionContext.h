// What the code of one running execution works with: the Device
// reservation, the Modbus TCP client, the execution's stop token and a way to
// publish its events. Both shared objects are kept alive by the running
// execution, so an execution that outlives its manager at teardown still
// touches nothing that is gone.
#pragma once

#include "engine/DeviceReservationManager.h"
#include "engine/ExecutionEvent.h"
#include "modbus/ModbusTCPClient.h"

#include <functional>
#include <memory>
#include <stop_token>

struct ExecutionContext {
    std::shared_ptr<DeviceReservationManager> reservations;
    std::shared_ptr<ModbusTCPClient> client;
    // Requested when the execution is cancelled; every wait takes it.
    std::stop_token stop;
    // Sends an event on the execution's stream; does nothing once the
    // execution has been cancelled or dropped, or when empty.
    std::function<void(ExecutionEvent)> publish;

    bool isCancelled() const { return stop.stop_requested(); }
};

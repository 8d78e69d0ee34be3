// The real execution engine over a private temporary store, for window tests:
// Devices, Functions and Requests are made through the store (EngineStore),
// the engine's client has short time-outs, and the busy-device setting is a
// plain field.
//
//     FakeModbusServer server;   // or PymodbusServer / LibmodbusServer
//     EngineHarness harness;        // or EngineHarness({.timeoutSeconds = 0.5})
//     auto* device = harness.store.device(server.port());
//     auto* request = harness.store.request(device, harness.store.function(3));
//     ReadRequestResultsWindow window(harness.context(), harness.engine(), request->requestID());
#pragma once

#include "engine/EngineStore.h"
#include "engine/ExecutionManager.h"

#include <chrono>
#include <memory>

class EngineHarness {
public:
    struct Options {
        // Connection and response time-outs of the engine's client.
        double timeoutSeconds = 1.0;
        // How long an execution waits in line for a busy Device.
        std::chrono::milliseconds busyWaitingTime = DeviceReservationManager::defaultWaitingTime;
    };

    EngineHarness()
        : EngineHarness(Options{}) {}
    explicit EngineHarness(Options options)
        : m_engine(std::make_unique<ExecutionManager>(
              [this] { return waitOnModbusDeviceBusy; },
              std::make_shared<DeviceReservationManager>(ExecutionClock::system(),
                                                         options.busyWaitingTime),
              std::make_shared<ModbusTCPClient>(
                  ModbusTCPClientConfiguration{options.timeoutSeconds, options.timeoutSeconds}))) {}

    EngineStore store;
    // Read by the engine at every start.
    bool waitOnModbusDeviceBusy = false;

    DBModelContext& context() { return store.context(); }
    ExecutionManager& engine() { return *m_engine; }

private:
    std::unique_ptr<ExecutionManager> m_engine;
};

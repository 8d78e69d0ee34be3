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
#include "engine/EventLoopTask.h"
#include "engine/ExecutionManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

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

    // The windows made over the harness are gone by now; what they and the
    // engine left running is stopped and gets the turns of the loop it needs
    // to return, so that a slow machine leaves no task suspended at exit.
    ~EngineHarness() {
        m_engine->cancelAll();
        QDeadlineTimer deadline(5000);
        while (EventLoopTask::running() > 0 && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // An engine alone, for windows over a store of the test's own that run
    // nothing.
    static std::unique_ptr<ExecutionManager> idleEngine() {
        return std::make_unique<ExecutionManager>(
            [] { return false; },
            std::make_shared<DeviceReservationManager>(
                ExecutionClock::system(), DeviceReservationManager::defaultWaitingTime),
            std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{1.0, 1.0}));
    }

    EngineStore store;
    // Read by the engine at every start.
    bool waitOnModbusDeviceBusy = false;

    DBModelContext& context() { return store.context(); }
    ExecutionManager& engine() { return *m_engine; }

private:
    std::unique_ptr<ExecutionManager> m_engine;
};

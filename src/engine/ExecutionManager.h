// The one execution engine. A window hands it a stored Request or Macro; the
// manager checks it, starts an execution and returns its identifier at once;
// the window then takes the execution's event stream and reads it to its
// end, and detaches the execution when it no longer wants it.
//
// Confined to the main thread; no operation here suspends. An execution's
// task takes its first step from the event loop after the start operation
// has returned, so what a start operation sends always comes first.
#pragma once

#include "engine/DeviceReservationManager.h"
#include "engine/EventLoopTask.h"
#include "engine/ExecutionContext.h"
#include "engine/ExecutionEventStream.h"
#include "engine/ExecutionResult.h"
#include "engine/MacroExecutionSnapshot.h"
#include "engine/RequestExecutionSnapshot.h"
#include "modbus/ModbusTCPClient.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

namespace DBSchemaV1 {
class DBModelApp;
class DBModelMacro;
class DBModelRequest;
} // namespace DBSchemaV1

class ExecutionManager : public QObject {
    Q_OBJECT
public:
    // Reads the setting "wait for a busy Modbus Device" as it stands now; the
    // manager asks at every start, so a change applies to the next execution.
    using WaitOnBusySource = std::function<bool()>;

    ExecutionManager(WaitOnBusySource waitOnModbusDeviceBusy,
                     std::shared_ptr<DeviceReservationManager> deviceReservationManager,
                     std::shared_ptr<ModbusTCPClient> modbusTCPClient, QObject* parent = nullptr);
    ~ExecutionManager() override;

    // The engine as start-up creates it: the setting read from `app` (the
    // settings row the windows edit) at every start, a new reservation
    // manager, and a client with 3.0-second connection and response time-outs.
    // The caller owns it; it has no Qt parent, which would own it twice.
    static std::unique_ptr<ExecutionManager> create(DBSchemaV1::DBModelApp* app);

    // Starts the Request and returns its execution identifier. Before
    // returning it sends started and requestStarted; for a disabled Request,
    // or one whose snapshot cannot be built, everything up to the end.
    QUuid startRequest(const DBSchemaV1::DBModelRequest& request);
    // Starts the Macro and returns its execution identifier. Before
    // returning it sends started; for a Macro that fails its checks,
    // completed(failed(invalidMacro)) and the end as well.
    QUuid startMacro(const DBSchemaV1::DBModelMacro& macro);

    // The execution's event stream the first time it is asked for; none for
    // an identifier that is not registered, or when it was handed out before.
    std::optional<ExecutionEventStream> eventStream(const QUuid& executionID);
    // Drops the execution at once and ends its stream without completed,
    // then asks its task to stop; the task still releases what it holds and
    // publishes nothing more. Unknown identifiers are ignored.
    void cancelExecution(const QUuid& executionID);
    // Lets go of an execution without stopping it: a finished one is dropped
    // at once, a running one when it finishes. Unknown identifiers are ignored.
    void detachExecution(const QUuid& executionID);
    // Cancels every execution as cancelExecution does one: at quit, so that
    // the tasks still running return before the event loop stops rather
    // than stay suspended.
    void cancelAll();

    // Validates a whole Macro and copies it for an execution. Defined with the
    // Macro execution (MacroExecution.cpp).
    static MacroSnapshotResult makeMacroSnapshot(const DBSchemaV1::DBModelMacro& macro);

    // Inspection, for tests and diagnostics.
    bool isRegistered(const QUuid& executionID) const;
    std::size_t registeredCount() const { return static_cast<std::size_t>(m_executions.size()); }
    DeviceReservationManager& deviceReservationManager() const {
        return *m_deviceReservationManager;
    }
    ModbusTCPClient& modbusTCPClient() const { return *m_modbusTCPClient; }

private:
    struct ExecutionRecord;
    using RecordPtr = std::shared_ptr<ExecutionRecord>;
    // What a Macro's task runs.
    struct MacroTask {
        MacroExecutionSnapshot snapshot;
        bool waitIfBusy = false;
    };

    RecordPtr registerExecution();
    void unregister(const QUuid& executionID);
    // Ends the stream of a record no longer in the table and stops its task.
    static void cancel(ExecutionRecord& record);
    // Records the final result, sends completed and ends the stream; drops a
    // detached record. Does nothing for a record no longer registered.
    void finish(ExecutionResult result, ExecutionRecord& record);
    bool readWaitOnBusy() const;
    ExecutionContext makeContext(const RecordPtr& record, std::stop_token stop) const;
    // Gives the record its stop handle and returns the token its task takes.
    static std::stop_token prepareTask(ExecutionRecord& record);
    // A Macro's task. Its first step waits for the event loop, so that it
    // comes after the start operation's return; the loop's queue starts many
    // tasks in start order, a bounded time's worth per turn.
    static EventLoopTask runMacro(RecordPtr record, std::stop_token stop, MacroTask task);

    WaitOnBusySource m_waitOnModbusDeviceBusy;
    std::shared_ptr<DeviceReservationManager> m_deviceReservationManager;
    std::shared_ptr<ModbusTCPClient> m_modbusTCPClient;
    // A QHash: it keeps its storage when entries go, so registering and
    // dropping an execution allocates nothing for the table.
    QHash<QUuid, RecordPtr> m_executions;
};

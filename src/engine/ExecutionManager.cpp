#include "engine/ExecutionManager.h"

#include "engine/MacroExecution.h"
#include "engine/RequestExecution.h"
#include "engine/RequestSnapshotBuilder.h"
#include "modbus/EventLoopResumer.h"
#include "model/DBModelApp.h"
#include "model/DBModelMacro.h"
#include "model/DBModelRequest.h"

#include <string>
#include <utility>

struct ExecutionManager::ExecutionRecord final : RequestResultReceiver {
    ExecutionRecord(QUuid id, ExecutionManager* owner)
        : executionID(id)
        , manager(owner) {}

    // The end of a Request's task: the last events and the final result.
    void receive(RequestExecutionResult&& result) override;

    // Sends the event while the record is registered, and only then.
    void publish(ExecutionEvent&& event) {
        if (registered) {
            channel.send(std::move(event));
        }
    }

    const QUuid executionID;
    // The manager the task reports its end to; none once it is gone.
    const QPointer<ExecutionManager> manager;
    // True exactly while `executions` holds this record under its identifier:
    // only then may anything be published for it.
    bool registered = true;
    // Both sides of the stream: the record sends, the consumer's stream reads.
    ExecutionEventChannel channel;
    // The running task's stop handle; none before it starts, when no task was
    // needed, and after it has finished.
    std::optional<std::stop_source> task;
    // Of a Request's task: its Request.
    QUuid requestID;
    std::optional<ExecutionResult> finalResult;
    bool isDetached = false;
    bool hasEventConsumer = false;
};

ExecutionManager::ExecutionManager(
    WaitOnBusySource waitOnModbusDeviceBusy,
    std::shared_ptr<DeviceReservationManager> deviceReservationManager,
    std::shared_ptr<ModbusTCPClient> modbusTCPClient, QObject* parent)
    : QObject(parent)
    , m_waitOnModbusDeviceBusy(std::move(waitOnModbusDeviceBusy))
    , m_deviceReservationManager(std::move(deviceReservationManager))
    , m_modbusTCPClient(std::move(modbusTCPClient)) {}

ExecutionManager::~ExecutionManager() {
    // Executions still running find the manager gone at their next step and
    // end without events; the stop makes them end soon rather than late.
    cancelAll();
}

std::unique_ptr<ExecutionManager> ExecutionManager::create(DBSchemaV1::DBModelApp* app) {
    QPointer<DBSchemaV1::DBModelApp> row(app);
    return std::make_unique<ExecutionManager>(
        [row] { return row != nullptr && row->waitOnModbusDeviceBusy(); },
        std::make_shared<DeviceReservationManager>(),
        std::make_shared<ModbusTCPClient>(ModbusTCPClientConfiguration{3.0, 3.0}));
}

bool ExecutionManager::readWaitOnBusy() const {
    return m_waitOnModbusDeviceBusy && m_waitOnModbusDeviceBusy();
}

ExecutionManager::RecordPtr ExecutionManager::registerExecution() {
    QUuid id = QUuid::createUuid();
    while (m_executions.contains(id)) {
        id = QUuid::createUuid();
    }
    auto record = std::make_shared<ExecutionRecord>(id, this);
    m_executions.emplace(id, record);
    return record;
}

void ExecutionManager::unregister(const QUuid& executionID) {
    if (const auto found = m_executions.find(executionID); found != m_executions.end()) {
        found.value()->registered = false;
        m_executions.erase(found);
    }
}

bool ExecutionManager::isRegistered(const QUuid& executionID) const {
    return m_executions.contains(executionID);
}

void ExecutionManager::finish(ExecutionResult result, ExecutionRecord& record) {
    if (!record.registered) {
        return;
    }
    record.finalResult = result;
    record.publish(ExecutionEvent::completed(std::move(result)));
    record.channel.finish();
    record.task.reset();
    if (record.isDetached) {
        unregister(record.executionID);
    }
}

ExecutionContext ExecutionManager::makeContext(const RecordPtr& record,
                                               std::stop_token stop) const {
    // The running task holds the record for as long as anything uses this
    // context, so a plain pointer will do (and copying the function then
    // costs no allocation).
    return ExecutionContext{m_deviceReservationManager, m_modbusTCPClient, std::move(stop),
                            [target = record.get()](ExecutionEvent&& event) {
                                target->publish(std::move(event));
                            }};
}

std::stop_token ExecutionManager::prepareTask(ExecutionRecord& record) {
    return record.task.emplace().get_token();
}

void ExecutionManager::ExecutionRecord::receive(RequestExecutionResult&& result) {
    ExecutionResult finalResult = ExecutionResult::ofRequest(requestID, result);
    // The Device has been released by now; the events follow the release.
    publish(ExecutionEvent::requestCompleted(requestID, std::move(result)));
    if (manager != nullptr) {
        manager->finish(std::move(finalResult), *this);
    }
}

EventLoopTask ExecutionManager::runMacro(RecordPtr record, std::stop_token stop, MacroTask task) {
    // Coroutines start eagerly: the task's first step comes after the start
    // operation has returned. With the manager gone by then nothing is sent.
    co_await ResumeFromEventLoop{};
    if (record->manager == nullptr) {
        co_return;
    }
    ExecutionResult result =
        co_await executeMacro(record->manager->makeContext(record, std::move(stop)),
                              std::move(task.snapshot), task.waitIfBusy);
    if (record->manager != nullptr) {
        record->manager->finish(std::move(result), *record);
    }
}

QUuid ExecutionManager::startRequest(const DBSchemaV1::DBModelRequest& request) {
    const auto record = registerExecution();
    const QUuid requestID = request.requestID();
    const bool waitIfBusy = readWaitOnBusy();

    record->publish(ExecutionEvent::started());
    record->publish(ExecutionEvent::requestStarted(requestID));

    std::string error;
    std::optional<RequestExecutionSnapshot> snapshot;
    if (!request.enabled()) {
        error = "The Request is disabled.";
    } else {
        auto built = buildRequestSnapshot(request);
        if (auto* buildError = std::get_if<RequestBuildError>(&built)) {
            error = buildError->message();
        } else {
            snapshot = std::move(std::get<RequestExecutionSnapshot>(built));
        }
    }

    if (!snapshot) {
        auto result = RequestExecutionResult::invalidRequest(error);
        record->publish(ExecutionEvent::requestCompleted(requestID, result));
        finish(ExecutionResult::requestFailed(requestID, std::move(result)), *record);
        return record->executionID;
    }

    // The task's first step comes after this return. The record knows its
    // manager weakly: should the manager go first, the stop it requests then
    // ends the task before anything is sent, and its end reports to nobody.
    record->requestID = requestID;
    executeRequestAndReport(makeContext(record, prepareTask(*record)), std::move(*snapshot),
                            waitIfBusy, record);
    return record->executionID;
}

QUuid ExecutionManager::startMacro(const DBSchemaV1::DBModelMacro& macro) {
    const auto record = registerExecution();
    const bool waitIfBusy = readWaitOnBusy();

    record->publish(ExecutionEvent::started());

    auto built = makeMacroSnapshot(macro);
    if (auto* buildError = std::get_if<MacroBuildError>(&built)) {
        finish(ExecutionResult::invalidMacro(buildError->message), *record);
        return record->executionID;
    }
    std::stop_token stop = prepareTask(*record);
    runMacro(record, std::move(stop),
             MacroTask{std::move(std::get<MacroExecutionSnapshot>(built)), waitIfBusy});
    return record->executionID;
}

std::optional<ExecutionEventStream> ExecutionManager::eventStream(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end() || found.value()->hasEventConsumer) {
        return std::nullopt;
    }
    found.value()->hasEventConsumer = true;
    // The stream shares the record, of which the channel is a part.
    return ExecutionEventStream(
        std::shared_ptr<ExecutionEventChannel>(found.value(), &found.value()->channel));
}

void ExecutionManager::cancelExecution(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end()) {
        return;
    }
    const RecordPtr record = found.value();
    m_executions.erase(found);
    cancel(*record);
}

void ExecutionManager::cancel(ExecutionRecord& record) {
    // Unregistered and its stream ended first: a stop callback that runs
    // inline in request_stop() then finds nothing it could still publish to.
    record.registered = false;
    record.channel.finish();
    if (record.task) {
        record.task->request_stop();
    }
}

void ExecutionManager::detachExecution(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end()) {
        return;
    }
    if (!found.value()->finalResult) {
        found.value()->isDetached = true;
        return;
    }
    found.value()->channel.finish();
    unregister(executionID);
}

void ExecutionManager::cancelAll() {
    // The whole table goes first, so that no stop callback that runs inline
    // finds another record still registered.
    const auto executions = std::exchange(m_executions, {});
    for (const RecordPtr& record : executions) {
        cancel(*record);
    }
}

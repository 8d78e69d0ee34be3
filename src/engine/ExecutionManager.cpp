#include "engine/ExecutionManager.h"

#include "engine/MacroExecution.h"
#include "engine/RequestExecution.h"
#include "engine/RequestSnapshotBuilder.h"
#include "modbus/EventLoopResumer.h"
#include "model/DBModelApp.h"
#include "model/DBModelMacro.h"
#include "model/DBModelRequest.h"

#include <QElapsedTimer>

#include <string>
#include <utility>

struct ExecutionManager::ExecutionRecord {
    explicit ExecutionRecord(QUuid id)
        : executionID(id)
        , channel(std::make_shared<ExecutionEventChannel>()) {}

    const QUuid executionID;
    // Both sides of the stream: the record sends, the consumer's stream reads.
    const std::shared_ptr<ExecutionEventChannel> channel;
    // The running task's stop handle; none before it starts, when no task was
    // needed, and after it has finished.
    std::optional<std::stop_source> task;
    std::optional<ExecutionResult> finalResult;
    bool isDetached = false;
    bool hasEventConsumer = false;
};

namespace {

QCoro::Task<ExecutionResult> runSingleRequest(ExecutionContext context,
                                              RequestExecutionSnapshot snapshot, bool waitIfBusy) {
    const QUuid requestID = snapshot.requestID;
    RequestExecutionResult result =
        co_await executeRequest(context, std::move(snapshot), waitIfBusy);
    ExecutionResult finalResult = ExecutionResult::ofRequest(requestID, result);
    // The Device has been released by now; the events follow the release.
    context.publish(ExecutionEvent::requestCompleted(requestID, std::move(result)));
    co_return finalResult;
}

} // namespace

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
    // The table is emptied first, so that a stop callback that runs a task
    // inline finds nothing to publish to.
    const auto executions = std::exchange(m_executions, {});
    m_pendingStarts.clear();
    for (const auto& [id, record] : executions) {
        record->channel->finish();
        if (record->task) {
            record->task->request_stop();
        }
    }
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
    auto record = std::make_shared<ExecutionRecord>(id);
    m_executions.emplace(id, record);
    return record;
}

bool ExecutionManager::isCurrent(const RecordPtr& record) const {
    const auto found = m_executions.find(record->executionID);
    return found != m_executions.end() && found->second == record;
}

bool ExecutionManager::isRegistered(const QUuid& executionID) const {
    return m_executions.contains(executionID);
}

void ExecutionManager::publish(ExecutionEvent event, const RecordPtr& record) {
    if (isCurrent(record)) {
        record->channel->send(std::move(event));
    }
}

void ExecutionManager::finish(ExecutionResult result, const RecordPtr& record) {
    if (!isCurrent(record)) {
        return;
    }
    record->finalResult = result;
    publish(ExecutionEvent::completed(std::move(result)), record);
    record->channel->finish();
    record->task.reset();
    if (record->isDetached) {
        m_executions.erase(record->executionID);
    }
}

ExecutionContext ExecutionManager::makeContext(const RecordPtr& record, std::stop_token stop) {
    QPointer<ExecutionManager> self(this);
    return ExecutionContext{m_deviceReservationManager, m_modbusTCPClient, std::move(stop),
                            [self, record](ExecutionEvent event) {
                                if (self != nullptr) {
                                    self->publish(std::move(event), record);
                                }
                            }};
}

void ExecutionManager::startTask(const RecordPtr& record, ExecutionBody body) {
    record->task.emplace();
    m_pendingStarts.push_back(PendingStart{record, record->task->get_token(), std::move(body)});
    if (m_startsScheduled) {
        return;
    }
    m_startsScheduled = true;
    // Coroutines run eagerly: starting from a queued call keeps the task's
    // first step after the start operation's return. With the manager gone
    // by then the call is dropped and nothing is sent.
    EventLoopResumer::runSoon(this, [this] { runPendingStarts(); });
}

void ExecutionManager::runPendingStarts() {
    // A task's first step (reserving, opening its connection) costs tens of
    // microseconds; hundreds started in one turn would hold up timers and
    // sockets, so a turn starts tasks for a few milliseconds and then yields.
    // Calls queued while this one runs wait for the next turn.
    constexpr qint64 budgetNanoseconds = 3'000'000;
    m_startsScheduled = false;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_pendingStarts.empty()) {
        PendingStart start = std::move(m_pendingStarts.front());
        m_pendingStarts.pop_front();
        runTask(QPointer<ExecutionManager>(this), std::move(start.record), std::move(start.stop),
                std::move(start.body));
        if (elapsed.nsecsElapsed() > budgetNanoseconds) {
            break;
        }
    }
    if (!m_pendingStarts.empty() && !m_startsScheduled) {
        m_startsScheduled = true;
        EventLoopResumer::runSoon(this, [this] { runPendingStarts(); });
    }
}

QCoro::Task<> ExecutionManager::runTask(QPointer<ExecutionManager> manager, RecordPtr record,
                                        std::stop_token stop, ExecutionBody body) {
    if (manager == nullptr) {
        co_return;
    }
    ExecutionContext context = manager->makeContext(record, stop);
    ExecutionResult result = co_await body(std::move(context));
    if (manager != nullptr) {
        manager->finish(std::move(result), record);
    }
}

QUuid ExecutionManager::startRequest(const DBSchemaV1::DBModelRequest& request) {
    const auto record = registerExecution();
    const QUuid requestID = request.requestID();
    const bool waitIfBusy = readWaitOnBusy();

    publish(ExecutionEvent::started(), record);
    publish(ExecutionEvent::requestStarted(requestID), record);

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
        publish(ExecutionEvent::requestCompleted(requestID, result), record);
        finish(ExecutionResult::requestFailed(requestID, std::move(result)), record);
        return record->executionID;
    }

    startTask(record, [snapshot = std::move(*snapshot), waitIfBusy](ExecutionContext context) {
        return runSingleRequest(std::move(context), snapshot, waitIfBusy);
    });
    return record->executionID;
}

QUuid ExecutionManager::startMacro(const DBSchemaV1::DBModelMacro& macro) {
    const auto record = registerExecution();
    const bool waitIfBusy = readWaitOnBusy();

    publish(ExecutionEvent::started(), record);

    auto built = makeMacroSnapshot(macro);
    if (auto* buildError = std::get_if<MacroBuildError>(&built)) {
        finish(ExecutionResult::invalidMacro(buildError->message), record);
        return record->executionID;
    }
    startTask(record, [snapshot = std::move(std::get<MacroExecutionSnapshot>(built)),
                       waitIfBusy](ExecutionContext context) {
        return executeMacro(std::move(context), snapshot, waitIfBusy);
    });
    return record->executionID;
}

std::optional<ExecutionEventStream> ExecutionManager::eventStream(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end() || found->second->hasEventConsumer) {
        return std::nullopt;
    }
    found->second->hasEventConsumer = true;
    return ExecutionEventStream(found->second->channel);
}

void ExecutionManager::cancelExecution(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end()) {
        return;
    }
    const RecordPtr record = found->second;
    // Unregister and end the stream first: a stop callback that runs inline
    // in request_stop() then finds nothing it could still publish to.
    m_executions.erase(found);
    record->channel->finish();
    if (record->task) {
        record->task->request_stop();
    }
}

void ExecutionManager::detachExecution(const QUuid& executionID) {
    const auto found = m_executions.find(executionID);
    if (found == m_executions.end()) {
        return;
    }
    if (!found->second->finalResult) {
        found->second->isDetached = true;
        return;
    }
    found->second->channel->finish();
    m_executions.erase(found);
}

/*
 * Runs one Read Request and keeps its latest outcome: it starts executions through
 * ExecutionManager, follows each one's event stream in a coroutine, and stores the values, the
 * error message and a generation counter, emitting changed after each update. It never keeps the
 * Request itself: each step looks it up again through the lookup callback and copes with finding
 * it gone. A second coroutine, refreshLoop, calls refreshTick at a fixed period while automatic
 * refresh is on. begin acts at most once and before any automatic refresh can start. stop ends
 * both coroutines through their stop sources, detaches any run and turns every later call into a
 * no-op. Each coroutine holds a QPointer and checks it after every wait.
 */
#include "windows/ReadRequestRuns.h"

#include "engine/CancellableSleep.h"
#include "engine/ExecutionManager.h"
#include "model/DBModelRequest.h"
#include "widgets/ReadRefreshInterval.h"
#include "windows/ReadResultTexts.h"

#include <utility>

using DBSchemaV1::DBModelRequest;

ReadRequestRuns::ReadRequestRuns(ExecutionManager& executionManager, QUuid requestID,
                                 RequestLookup request, QObject* parent)
    : QObject(parent)
    , m_executionManager(executionManager)
    , m_requestID(requestID)
    , m_request(std::move(request)) {
    // Records the starting state so that requestEdited can tell when the flag flips. If the
    // Request is missing, the field keeps its initial value.
    if (const DBModelRequest* found = m_request()) {
        m_automaticRefreshEnabled = found->automaticRefreshEnabled();
    }
}

ReadRequestRuns::~ReadRequestRuns() {
    // Whoever listens may be half destroyed by now (a parent window).
    blockSignals(true);
    // stop requests stop on both coroutines' tokens, so a wait that resumes after destruction
    // returns without touching this object.
    stop();
}

bool ReadRequestRuns::isEnabledReadRequest(const DBModelRequest& request) {
    return request.enabled() && request.hasReadFunction();
}

void ReadRequestRuns::begin() {
    if (m_begun || m_stopped) {
        return;
    }
    // Marked as begun even when the Request is missing, so begin never runs twice. A later
    // requestEdited that turns refresh on can still start the loop.
    m_begun = true;
    const DBModelRequest* found = m_request();
    if (found == nullptr) {
        return;
    }
    // The stored period is read only here. After this, chooseRefreshInterval changes only this
    // object's period and never the store.
    m_refreshIntervalSeconds = found->readRefreshIntervalSeconds();
    start(*found);
    // Looked up again: the run's start may have reported already.
    if (const DBModelRequest* again = m_request(); again && again->automaticRefreshEnabled()) {
        restartRefresh(*again, m_refreshIntervalSeconds);
    }
    emit changed();
}

void ReadRequestRuns::stop() {
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    // The loop is stopped first so that no tick can start a new run while the event task is being
    // torn down.
    stopRefresh();
    stopEventTask();
    if (m_executionID) {
        // A run still in progress goes on in the engine, unobserved.
        m_executionManager.detachExecution(*m_executionID);
    }
    m_executionID.reset();
    m_isExecuting = false;
}

// Does nothing, and reports nothing, if the Request cannot be found.
void ReadRequestRuns::start() {
    if (const DBModelRequest* found = m_request()) {
        start(*found);
    }
}

void ReadRequestRuns::start(const DBModelRequest& request) {
    // Only one run at a time. A second start while m_executionID is set is ignored rather than
    // queued.
    if (m_stopped || m_executionID) {
        return;
    }
    // A disabled Request or one without a read function shows the error but starts no run.
    if (!isEnabledReadRequest(request)) {
        m_errorMessage = ReadResultTexts::notAnEnabledReadRequest;
        emit changed();
        return;
    }
    const QUuid executionID = m_executionManager.startRequest(request);
    m_errorMessage.reset();
    std::optional<ExecutionEventStream> stream = m_executionManager.eventStream(executionID);
    // With no stream the run could not be followed, so it is detached at once and reported as
    // unmonitored.
    if (!stream) {
        m_executionManager.detachExecution(executionID);
        m_errorMessage = ReadResultTexts::unableToMonitor;
        emit changed();
        return;
    }
    follow(executionID, std::move(*stream));
}

void ReadRequestRuns::follow(QUuid executionID, ExecutionEventStream stream) {
    // State is set before changed is emitted, so listeners already see isExecuting as true.
    m_executionID = executionID;
    m_isExecuting = true;
    m_eventStop.emplace();
    emit changed();
    monitorEvents(this, std::move(stream), executionID, m_eventStop->get_token());
}

// Waits on the stream one event at a time. When the stream ends (next yields nothing), it hands
// the end to executionEnded with the ID it was started for.
EventLoopTask ReadRequestRuns::monitorEvents(QPointer<ReadRequestRuns> runs,
                                             ExecutionEventStream stream, QUuid executionID,
                                             std::stop_token stop) {
    while (true) {
        std::optional<ExecutionEvent> event = co_await stream.next();
        // The owner may have stopped while the stream was quiet.
        if (runs.isNull() || stop.stop_requested()) {
            co_return;
        }
        if (!event) {
            break;
        }
        const auto* completed = event->get<ExecutionEvent::RequestCompleted>();
        // Other event kinds, and completions for other Requests, are skipped.
        if (completed != nullptr && completed->requestID == runs->m_requestID) {
            runs->apply(completed->result);
        }
    }
    runs->executionEnded(executionID);
}

void ReadRequestRuns::executionEnded(QUuid executionID) {
    // The end of a run that is no longer the current one is ignored. For example, once follow has
    // moved on to run B, the end of run A changes nothing.
    if (m_executionID != executionID) {
        return;
    }
    m_executionManager.detachExecution(executionID);
    m_isExecuting = false;
    m_executionID.reset();
    m_eventStop.reset();
    emit changed();
}

void ReadRequestRuns::stopEventTask() {
    if (m_eventStop) {
        m_eventStop->request_stop();
        m_eventStop.reset();
    }
}

// Only a successful read of bits or registers, or a device identification, replaces the values and
// raises the generation, for example from 3 to 4. Other success data and failures set only the
// message and leave the earlier values in place.
void ReadRequestRuns::apply(const RequestExecutionResult& result) {
    using R = RequestExecutionResult;
    const auto replaceValues = [this](ReadRequestValues values) {
        m_values = std::move(values);
        ++m_valuesGeneration;
        m_errorMessage.reset();
    };
    if (const auto* success = result.get<R::Success>()) {
        const ModbusResponseData& data = success->response.data;
        if (const auto* bits = data.get<ModbusResponseData::ReadBits>()) {
            ReadRequestValues values;
            values.coilStartAddress = bits->startAddress;
            values.coilStates = bits->states;
            replaceValues(std::move(values));
        } else if (const auto* registers = data.get<ModbusResponseData::ReadRegisters>()) {
            ReadRequestValues values;
            values.registerStartAddress = registers->startAddress;
            values.registerValues = registers->values;
            replaceValues(std::move(values));
        } else {
            m_errorMessage = ReadResultTexts::unsupportedData;
        }
    } else if (const auto* identification = result.get<R::DeviceIdentification>()) {
        ReadRequestValues values;
        values.deviceIdentification = identification->result;
        replaceValues(std::move(values));
    } else {
        // A failure keeps the values of an earlier success.
        m_errorMessage = ReadResultTexts::failureMessage(result);
    }
    emit changed();
}

void ReadRequestRuns::chooseRefreshInterval(std::int64_t seconds) {
    if (m_stopped) {
        return;
    }
    // The period is recorded and changed is emitted even when the Request is gone.
    m_refreshIntervalSeconds = seconds;
    if (const DBModelRequest* found = m_request()) {
        restartRefresh(*found, seconds);
    }
    emit changed();
}

void ReadRequestRuns::requestEdited() {
    if (m_stopped) {
        return;
    }
    const DBModelRequest* found = m_request();
    // A deleted Request counts as automatic refresh turned off.
    const bool enabled = found != nullptr && found->automaticRefreshEnabled();
    // Edits that leave the automatic-refresh flag unchanged end here. Before begin, turning it on
    // is only recorded, and begin starts the loop later.
    if (enabled == m_automaticRefreshEnabled) {
        return;
    }
    m_automaticRefreshEnabled = enabled;
    if (!enabled) {
        stopRefresh();
    } else if (m_begun) {
        restartRefresh(*found, m_refreshIntervalSeconds);
    }
}

void ReadRequestRuns::restartRefresh(const DBModelRequest& request, std::int64_t seconds) {
    // Any running loop is stopped first, so at most one loop runs at a time. A period that is not
    // one of ReadRefreshIntervals starts no loop.
    stopRefresh();
    if (m_stopped || !request.automaticRefreshEnabled() || !isEnabledReadRequest(request)) {
        return;
    }
    if (!ReadRefreshIntervals::fromRawValue(seconds)) {
        return;
    }
    m_refreshStop.emplace();
    refreshLoop(this, std::chrono::seconds(seconds), m_refreshStop->get_token());
}

void ReadRequestRuns::stopRefresh() {
    if (m_refreshStop) {
        m_refreshStop->request_stop();
        m_refreshStop.reset();
    }
}

// Ticks keep to the cadence set when the loop started, whatever a run costs:
// each deadline is one period after the previous one. After the computer slept
// through deadlines, one tick comes at once and the cadence restarts from it.
EventLoopTask ReadRequestRuns::refreshLoop(QPointer<ReadRequestRuns> runs,
                                           std::chrono::milliseconds period, std::stop_token stop) {
    // For example, with a period of 5000 starting at 1000, ticks fall at 6000 and 11000 even if a
    // run takes 300 ms. If the computer wakes at 20000, the next deadline 16000 has passed, so it
    // is moved to 25000.
    std::int64_t deadline = suspendAwareMilliseconds() + period.count();
    while (!stop.stop_requested()) {
        const std::chrono::milliseconds remaining(deadline - suspendAwareMilliseconds());
        if (co_await cancellableSleep(remaining, stop) == SleepOutcome::stopped) {
            co_return;
        }
        // The sleep can end normally just as the owner is destroyed or stopped, so both are
        // checked again before ticking.
        if (runs.isNull() || stop.stop_requested()) {
            co_return;
        }
        runs->refreshTick();
        const std::int64_t now = suspendAwareMilliseconds();
        deadline += period.count();
        if (deadline <= now) {
            deadline = now + period.count();
        }
    }
}

void ReadRequestRuns::refreshTick() {
    const DBModelRequest* found = m_request();
    // A tick that finds a run in progress is skipped, never queued.
    if (found == nullptr || !found->automaticRefreshEnabled() || !isEnabledReadRequest(*found) ||
        m_isExecuting || m_executionID) {
        return;
    }
    start(*found);
}

/*
 * Keeps three maps: each item's display state, each item's latest execution, and a stop source for
 * each live monitor. execute() checks the item, starts its Request or Macro, records the
 * execution, marks the item running and launches monitor(). monitor() is a coroutine that reads
 * the event stream until a Completed event or the stream's end, and writes the outcome through
 * setState(). setState() emits stateChanged() only on a real change. release(), also run by the
 * destructor, detaches the kept executions, stops the monitors and turns running items back to
 * idle.
 */
#include "windows/PanelItemExecutions.h"

#include "engine/CancellableSleep.h"
#include "engine/ExecutionManager.h"
#include "model/DBModelFunction.h"
#include "model/DBModelMacro.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"

#include <utility>

using DBSchemaV1::DBModelPanelItem;

// By default a stream comes from the engine; setEventStreamSource() can replace this.
PanelItemExecutions::PanelItemExecutions(ExecutionManager& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_eventStreamSource([&engine](const QUuid& id) { return engine.eventStream(id); }) {}

PanelItemExecutions::~PanelItemExecutions() {
    // Whoever listens may be half destroyed by now (a parent window).
    blockSignals(true);
    release();
}

PanelItemExecutionState PanelItemExecutions::state(const QUuid& panelItemID) const {
    const auto found = m_states.find(panelItemID);
    return found != m_states.end() ? found->second : PanelItemExecutionState::idle();
}

std::optional<QUuid> PanelItemExecutions::latestExecution(const QUuid& panelItemID) const {
    const auto found = m_executionIDsByPanelItem.find(panelItemID);
    return found != m_executionIDsByPanelItem.end() ? std::optional(found->second) : std::nullopt;
}

void PanelItemExecutions::setEventStreamSource(EventStreamSource source) {
    m_eventStreamSource = std::move(source);
}

void PanelItemExecutions::execute(const DBModelPanelItem& item) {
    const QUuid key = item.panelItemID();
    // A second press while running stops here, before anything reaches the engine.
    if (state(key).kind == PanelItemExecutionState::Kind::running) {
        return;
    }
    const DBSchemaV1::DBModelRequest* request = item.request();
    const DBSchemaV1::DBModelMacro* macro = item.macro();
    QUuid executionID;
    // Exactly one of request and macro must be set; both or neither falls through to the last
    // return and starts nothing.
    if (request != nullptr && macro == nullptr) {
        if (!request->enabled() || !request->hasWriteFunction()) {
            return;
        }
        executionID = m_engine.startRequest(*request);
    } else if (macro != nullptr && request == nullptr) {
        if (!macro->enabled()) {
            return;
        }
        executionID = m_engine.startMacro(*macro);
    } else {
        return;
    }

    // The item is not running, so its previous execution has ended; cancelling
    // only drops it from the engine.
    if (const auto previous = m_executionIDsByPanelItem.find(key);
        previous != m_executionIDsByPanelItem.end()) {
        m_engine.cancelExecution(previous->second);
    }
    m_executionIDsByPanelItem[key] = executionID;
    // The state must be running before monitoring starts. monitor() loops only while the item runs
    // this execution, and startMonitoring() may at once overwrite it with failed.
    setState(key, PanelItemExecutionState::running(executionID));
    startMonitoring(executionID, key);
}

void PanelItemExecutions::startMonitoring(const QUuid& executionID, const QUuid& panelItemID) {
    std::optional<ExecutionEventStream> stream = m_eventStreamSource(executionID);
    if (!stream) {
        // With no stream nothing would ever move the item off running, so it is marked failed now.
        setState(panelItemID, PanelItemExecutionState::of(PanelItemExecutionState::Kind::failed));
        return;
    }
    // operator[] creates the stop source under the execution's identifier; the monitor erases this
    // entry when it ends.
    std::stop_source& stop = m_monitors[executionID];
    // The QPointer lets the coroutine notice the owner's destruction across suspensions; the
    // by-value stream lives in the coroutine frame.
    monitor(QPointer(this), std::move(*stream), executionID, panelItemID, stop.get_token());
}

EventLoopTask PanelItemExecutions::monitor(QPointer<PanelItemExecutions> self,
                                           ExecutionEventStream stream, QUuid executionID,
                                           QUuid panelItemID, std::stop_token stop) {
    using Kind = PanelItemExecutionState::Kind;
    // Everything after a wait checks first that the owner is still there and
    // still wants this monitor.
    const auto stillWanted = [&] {
        return self != nullptr && !stop.stop_requested();
    };
    while (stillWanted() && self->state(panelItemID).isRunning(executionID)) {
        const std::optional<ExecutionEvent> event = co_await stream.next();
        if (!stillWanted()) {
            break;
        }
        if (!event) {
            // Ended with no outcome (a cancel, or the engine went away): the
            // item must not stay running, or it would ignore every press.
            if (self->state(panelItemID).isRunning(executionID)) {
                self->setState(panelItemID, PanelItemExecutionState::idle());
            }
            break;
        }
        const auto* completed = event->get<ExecutionEvent::Completed>();
        if (completed == nullptr) {
            // Events other than Completed are skipped while waiting for the next one.
            continue;
        }
        // Checked again after the wait, in case the item has left this execution in the meantime.
        if (!self->state(panelItemID).isRunning(executionID)) {
            break;
        }
        const PanelItemExecutionState outcome = PanelItemExecutionState::outcome(completed->result);
        self->setState(panelItemID, outcome);
        if (outcome.kind == Kind::success) {
            // Only a wait that ran its full time (elapsed) may clear the success mark.
            const SleepOutcome slept = co_await cancellableSleep(successMarkDuration, stop);
            // A stopped monitor leaves the mark alone; a newer run has replaced it
            // when the state is no longer success.
            if (slept == SleepOutcome::elapsed && stillWanted() &&
                self->state(panelItemID).kind == Kind::success) {
                self->setState(panelItemID, PanelItemExecutionState::idle());
            }
        }
        break;
    }
    // After release() the entry is already gone and erase finds nothing; once the owner is
    // destroyed, self is null and the map is not touched.
    if (self != nullptr) {
        self->m_monitors.erase(executionID);
    }
}

void PanelItemExecutions::release() {
    // Taking the maps out first leaves the members empty while the engine is called and the stops
    // are requested.
    const auto executions = std::exchange(m_executionIDsByPanelItem, {});
    for (const auto& [item, executionID] : executions) {
        m_engine.detachExecution(executionID);
    }
    auto monitors = std::exchange(m_monitors, {});
    for (auto& [executionID, stop] : monitors) {
        // Each stopped monitor ends at its next check.
        stop.request_stop();
    }
    // m_states itself is kept, so state() still returns the outcomes shown.
    for (auto& [item, state] : m_states) {
        if (state.kind == PanelItemExecutionState::Kind::running) {
            setState(item, PanelItemExecutionState::idle());
        }
    }
}

void PanelItemExecutions::setState(const QUuid& panelItemID, PanelItemExecutionState state) {
    // operator[] inserts an idle entry for a new item, so setting idle on an item never seen emits
    // nothing.
    PanelItemExecutionState& current = m_states[panelItemID];
    if (current == state) {
        return;
    }
    current = state;
    emit stateChanged(panelItemID);
}

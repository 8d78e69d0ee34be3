// The executions a panel window starts for its items, one item at a time:
// each press starts the item's Write Request or Macro in the engine, a monitor
// coroutine per execution waits for its completed event and sets the item's
// state; a success shows for one second, and a stream that ends with no
// outcome returns the item to idle. The latest execution of every
// pressed item is kept until release(), which lets go of all of them.
//
// Monitors run on the main thread. Each one changes only its own item, and
// only while that item is running its own execution, so a monitor that wakes
// late never overwrites a newer run.
#pragma once

#include "engine/EventLoopTask.h"
#include "engine/ExecutionEventStream.h"
#include "windows/PanelItemExecutionState.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>

class ExecutionManager;

namespace DBSchemaV1 {
class DBModelPanelItem;
}

class PanelItemExecutions : public QObject {
    Q_OBJECT
public:
    // How long a success stays on its button.
    static constexpr std::chrono::milliseconds successMarkDuration{1000};

    explicit PanelItemExecutions(ExecutionManager& engine, QObject* parent = nullptr);
    // Lets go of every execution, as release() does.
    ~PanelItemExecutions() override;

    // The state of an item (idle when it was never pressed).
    PanelItemExecutionState state(const QUuid& panelItemID) const;

    // A press on the item's button. Ignored while the item runs, for an item
    // holding both or neither a Request and a Macro, for a disabled Request or
    // Macro, and for a Request whose Function is not a Write Function.
    void execute(const DBSchemaV1::DBModelPanelItem& item);

    // The window is closing: detaches every execution kept (a running one
    // goes on to its end unobserved) and stops every monitor. Items left
    // running without a monitor go back to idle, so that no press is ignored
    // for good; the outcomes shown stay.
    void release();

    // Where a new execution's event stream comes from; the engine's by default.
    // Tests hand in scripted streams for outcomes no server produces.
    using EventStreamSource = std::function<std::optional<ExecutionEventStream>(const QUuid&)>;
    void setEventStreamSource(EventStreamSource source);

    // Inspection, for tests.
    std::size_t monitorCount() const { return m_monitors.size(); }
    std::optional<QUuid> latestExecution(const QUuid& panelItemID) const;

signals:
    void stateChanged(const QUuid& panelItemID);

private:
    void startMonitoring(const QUuid& executionID, const QUuid& panelItemID);
    void setState(const QUuid& panelItemID, PanelItemExecutionState state);
    static EventLoopTask monitor(QPointer<PanelItemExecutions> self, ExecutionEventStream stream,
                                 QUuid executionID, QUuid panelItemID, std::stop_token stop);

    ExecutionManager& m_engine;
    EventStreamSource m_eventStreamSource;
    std::map<QUuid, PanelItemExecutionState> m_states; // by panelItemID; never cleared
    std::map<QUuid, std::stop_source> m_monitors;      // by execution identifier
    std::map<QUuid, QUuid> m_executionIDsByPanelItem;  // the latest execution of an item
};

// The runs of one Read Request, for its results window: starts a run (once,
// on demand, or at each tick of the automatic refresh), follows its events and
// keeps the last values read or the last failure. It holds the Request's
// requestID, never the Request across a wait: it asks `request` for the
// Request at each start, tick and store edit, so a deleted or edited Request
// is seen at once. It never writes the store.
//
// stop() (the window closes) ends the refresh loop and the event task and
// detaches a run still in progress, which goes on in the engine unobserved;
// it runs once, also on destruction. Every change of what it holds is
// signalled by changed(), at once.
#pragma once

#include "engine/DeviceIdentificationExecutionResult.h"
#include "engine/EventLoopTask.h"
#include "engine/ExecutionEventStream.h"
#include "engine/RequestExecutionResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

class ExecutionManager;
namespace DBSchemaV1 {
class DBModelRequest;
}

// The last values a run read: at most one kind is set.
struct ReadRequestValues {
    std::optional<std::uint16_t> coilStartAddress;
    std::optional<std::vector<bool>> coilStates;
    std::optional<std::uint16_t> registerStartAddress;
    std::optional<std::vector<std::uint16_t>> registerValues;
    std::optional<DeviceIdentificationExecutionResult> deviceIdentification;
};

class ReadRequestRuns : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t defaultRefreshIntervalSeconds = 5;
    // The Request now, or nullptr when it is gone.
    using RequestLookup = std::function<DBSchemaV1::DBModelRequest*()>;

    ReadRequestRuns(ExecutionManager& executionManager, QUuid requestID, RequestLookup request,
                    QObject* parent = nullptr);
    ~ReadRequestRuns() override;

    // The first showing: takes the Request's period, runs it once and starts
    // the refresh loop when its automatic refresh is on. Once only.
    void begin();
    // Runs the Request once unless a run is in progress (the Refresh button).
    void start();
    // The period picker's choice: the period (not the stored one) becomes
    // `seconds` and the refresh loop restarts with it.
    void chooseRefreshInterval(std::int64_t seconds);
    // The Request may have been edited or deleted: the refresh loop follows
    // its automatic refresh switch (a deleted Request counts as off).
    void requestEdited();
    // Follows an execution's events as a started run does. Public as the seam
    // through which tests feed a scripted stream.
    void follow(QUuid executionID, ExecutionEventStream stream);
    void stop();

    bool isExecuting() const { return m_isExecuting; }
    std::optional<QUuid> executionID() const { return m_executionID; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::int64_t refreshIntervalSeconds() const { return m_refreshIntervalSeconds; }
    bool isRefreshing() const { return m_refreshStop.has_value(); }
    bool isStopped() const { return m_stopped; }
    const ReadRequestValues& values() const { return m_values; }
    // Counts the values replaced, so that a view rebuilds only for new ones.
    std::uint64_t valuesGeneration() const { return m_valuesGeneration; }

    // Whether a Request can be run here: enabled, with a Read Function.
    static bool isEnabledReadRequest(const DBSchemaV1::DBModelRequest& request);

signals:
    void changed();

private:
    void start(const DBSchemaV1::DBModelRequest& request);
    void apply(const RequestExecutionResult& result);
    void executionEnded(QUuid executionID);
    void restartRefresh(const DBSchemaV1::DBModelRequest& request, std::int64_t seconds);
    void stopRefresh();
    void stopEventTask();
    void refreshTick();

    static EventLoopTask monitorEvents(QPointer<ReadRequestRuns> runs, ExecutionEventStream stream,
                                       QUuid executionID, std::stop_token stop);
    static EventLoopTask refreshLoop(QPointer<ReadRequestRuns> runs,
                                     std::chrono::milliseconds period, std::stop_token stop);

    ExecutionManager& m_executionManager;
    const QUuid m_requestID;
    RequestLookup m_request;

    std::optional<QUuid> m_executionID;
    std::optional<std::stop_source> m_eventStop;
    bool m_isExecuting = false;
    ReadRequestValues m_values;
    std::uint64_t m_valuesGeneration = 0;
    std::optional<QString> m_errorMessage;
    std::optional<std::stop_source> m_refreshStop;
    std::int64_t m_refreshIntervalSeconds = defaultRefreshIntervalSeconds;
    bool m_begun = false;
    bool m_stopped = false;
    bool m_automaticRefreshEnabled = false; // as last seen, for requestEdited
};

// The results window of one Read Request: runs it when the window is first
// shown, shows the last values read (lamps, a register matrix or the two
// identification categories) or the last failure, and, while the Request has
// automatic refresh on, runs it again at the chosen period.
//
// The window holds its Request's requestID, never the Request across a wait:
// it looks the Request up in a live query at each tick and each result, so
// edits elsewhere (of the Request, its Device or its Function) show at once
// and a deleted Request shows the not-found view.
// It never writes the store. Closing the window stops its refresh loop and
// event task and detaches a run still in progress (which goes on in the engine
// unobserved); this close handling runs once, also when the window is deleted
// without a close.
#pragma once

#include "engine/DeviceIdentificationExecutionResult.h"
#include "engine/EventLoopTask.h"
#include "engine/ExecutionEventStream.h"
#include "engine/RequestExecutionResult.h"

#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class CoilStateGridView;
class ContentUnavailableView;
class DBModelContext;
class DBQueryModel;
class DeviceIdentificationCategoryView;
class ExecutionManager;
class FailureLine;
class FloatWindowButton;
class QComboBox;
class QLabel;
class QPushButton;
class ReadRegisterMatrixView;
class WrappingText;
namespace DBSchemaV1 {
class DBModelRequest;
}

class ReadRequestResultsWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Read Request Results");
    static constexpr int defaultRefreshIntervalSeconds = 5;

    ReadRequestResultsWindow(DBModelContext& context, ExecutionManager& executionManager,
                             QUuid requestID, QWidget* parent = nullptr);
    ~ReadRequestResultsWindow() override;

    QUuid requestID() const { return m_requestID; }

    // Runs the Request once unless a run is in progress (the Refresh button).
    void startExecution();
    // The period picker's choice: the window's period (not the stored one)
    // becomes `seconds` and the refresh loop restarts with it.
    void chooseRefreshInterval(std::int64_t seconds);

    // Follows an execution's events as a started run does. Public as the seam
    // through which tests feed the window a scripted stream.
    void follow(QUuid executionID, ExecutionEventStream stream);

    // State, for tests and diagnostics.
    bool isExecuting() const { return m_isExecuting; }
    std::optional<QUuid> executionID() const { return m_executionID; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::int64_t refreshIntervalSeconds() const { return m_refreshIntervalSeconds; }
    bool isRefreshing() const { return m_refreshStop.has_value(); }
    bool isFloating() const;
    // Refresh loops and event tasks of every results window that have not
    // ended yet (an event task outlives its window until its stream ends).
    static int liveRefreshLoops();
    static int liveEventTasks();

private:
    DBSchemaV1::DBModelRequest* request() const;
    static bool isEnabledReadRequest(const DBSchemaV1::DBModelRequest& request);

    void buildContent();
    void windowKnown(QWidget* window);
    void appear();
    void disappear();
    void startExecution(const DBSchemaV1::DBModelRequest& request);
    void apply(const RequestExecutionResult& result);
    void executionEnded(QUuid executionID);
    void restartRefresh(const DBSchemaV1::DBModelRequest& request, std::int64_t seconds);
    void stopRefresh();
    void stopEventTask();
    void refreshTick();
    void automaticRefreshChanged(bool enabled);
    void applyWindowLevel();

    // Store edits are gathered and shown once per event-loop turn.
    void scheduleUpdate();
    void updateContent();
    void updateHeader(const DBSchemaV1::DBModelRequest& request);
    void updateResults();

    static EventLoopTask monitorEvents(QPointer<ReadRequestResultsWindow> window,
                                       ExecutionEventStream stream, QUuid executionID,
                                       std::stop_token stop);
    static EventLoopTask refreshLoop(QPointer<ReadRequestResultsWindow> window,
                                     std::chrono::milliseconds period, std::stop_token stop);

    ExecutionManager& m_executionManager;
    const QUuid m_requestID;
    std::unique_ptr<DBQueryModel> m_requests;

    std::optional<QUuid> m_executionID;
    std::optional<std::stop_source> m_eventStop;
    bool m_isExecuting = false;
    std::optional<std::uint16_t> m_coilStartAddress;
    std::optional<std::vector<bool>> m_coilStates;
    std::optional<std::uint16_t> m_registerStartAddress;
    std::optional<std::vector<std::uint16_t>> m_registerValues;
    std::optional<DeviceIdentificationExecutionResult> m_deviceIdentificationResult;
    std::optional<QString> m_errorMessage;
    std::optional<std::stop_source> m_refreshStop;
    std::int64_t m_refreshIntervalSeconds = defaultRefreshIntervalSeconds;
    QPointer<QWidget> m_viewWindow;

    bool m_appeared = false;
    bool m_closed = false;
    bool m_updateScheduled = false;
    bool m_automaticRefreshEnabled = false; // as last seen, for the change handler
    // Which result the area shows, so an unchanged one is not rebuilt.
    bool m_resultsDirty = true;

    // The content.
    FloatWindowButton* m_floatButton = nullptr;
    ContentUnavailableView* m_notFound = nullptr;
    QWidget* m_main = nullptr;
    WrappingText* m_name = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QWidget* m_picker = nullptr;
    QComboBox* m_pickerBox = nullptr;
    WrappingText* m_deviceLine = nullptr;
    WrappingText* m_functionLine = nullptr;
    QWidget* m_identification = nullptr;
    CoilStateGridView* m_coilGrid = nullptr;
    ReadRegisterMatrixView* m_registerMatrix = nullptr;
    FailureLine* m_failureLine = nullptr;
    QLabel* m_waiting = nullptr;
};

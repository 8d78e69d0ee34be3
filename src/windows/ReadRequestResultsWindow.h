// The results window of one Read Request: runs it when the window is first
// shown, shows the last values read (lamps, a register matrix or the two
// identification categories) or the last failure, and, while the Request has
// automatic refresh on, runs it again at the chosen period.
//
// The window holds its Request's requestID, never the Request across a wait:
// it looks the Request up in a live query, so edits elsewhere (of the
// Request, its Device or its Function) show at once and a deleted Request
// shows the not-found view. Its ReadRequestRuns starts, follows and refreshes
// the runs; the window only shows them. It never writes the store. Closing
// the window stops the runs (ReadRequestRuns::stop); this close handling runs
// once, also when the window is deleted without a close.
#pragma once

#include "windows/ReadRequestRuns.h"

#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class CoilStateGridView;
class ContentUnavailableView;
class DBModelContext;
class DBQueryModel;
class DeviceIdentificationCategoryView;
class ExecutionManager;
class FailureLine;
class FittedContentArea;
class FloatWindowButton;
class QComboBox;
class QLabel;
class QPushButton;
class ReadRegisterMatrixView;
class WrappingLabel;
namespace DBSchemaV1 {
class DBModelRequest;
}

class ReadRequestResultsWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Read Request Results");
    static constexpr int defaultRefreshIntervalSeconds =
        ReadRequestRuns::defaultRefreshIntervalSeconds;

    ReadRequestResultsWindow(DBModelContext& context, ExecutionManager& executionManager,
                             QUuid requestID, QWidget* parent = nullptr);
    ~ReadRequestResultsWindow() override;

    QUuid requestID() const { return m_requestID; }

    // Runs the Request once unless a run is in progress (the Refresh button).
    void startExecution() { m_runs->start(); }
    // The period picker's choice: the window's period (not the stored one)
    // becomes `seconds` and the refresh loop restarts with it.
    void chooseRefreshInterval(std::int64_t seconds) { m_runs->chooseRefreshInterval(seconds); }

    // Follows an execution's events as a started run does. Public as the seam
    // through which tests feed the window a scripted stream.
    void follow(QUuid executionID, ExecutionEventStream stream) {
        m_runs->follow(executionID, std::move(stream));
    }

    // State, for tests and diagnostics.
    const ReadRequestRuns& runs() const { return *m_runs; }
    bool isExecuting() const { return m_runs->isExecuting(); }
    std::optional<QUuid> executionID() const { return m_runs->executionID(); }
    std::optional<QString> errorMessage() const { return m_runs->errorMessage(); }
    std::int64_t refreshIntervalSeconds() const { return m_runs->refreshIntervalSeconds(); }
    bool isRefreshing() const { return m_runs->isRefreshing(); }
    bool isFloating() const;

private:
    DBSchemaV1::DBModelRequest* request() const;

    void buildContent();
    void windowKnown(QWidget* window);
    void disappear();
    void applyWindowLevel();

    void updateContent();
    void updateHeader(const DBSchemaV1::DBModelRequest& request);
    void updateResults();

    const QUuid m_requestID;
    std::unique_ptr<DBQueryModel> m_requests;
    ReadRequestRuns* m_runs = nullptr;
    QPointer<QWidget> m_viewWindow;
    bool m_closed = false;
    // The values the result area shows, so that unchanged ones are not rebuilt.
    std::optional<std::uint64_t> m_shownValues;

    // The content.
    FittedContentArea* m_area = nullptr;
    FloatWindowButton* m_floatButton = nullptr;
    ContentUnavailableView* m_notFound = nullptr;
    QWidget* m_main = nullptr;
    WrappingLabel* m_name = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QWidget* m_picker = nullptr;
    QComboBox* m_pickerBox = nullptr;
    WrappingLabel* m_deviceLine = nullptr;
    WrappingLabel* m_functionLine = nullptr;
    QWidget* m_identification = nullptr;
    CoilStateGridView* m_coilGrid = nullptr;
    ReadRegisterMatrixView* m_registerMatrix = nullptr;
    FailureLine* m_failureLine = nullptr;
    QLabel* m_waiting = nullptr;
};

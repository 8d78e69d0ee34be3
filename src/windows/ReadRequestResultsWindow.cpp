#include "windows/ReadRequestResultsWindow.h"

#include "engine/CancellableSleep.h"
#include "engine/ExecutionManager.h"
#include "modbus/EventLoopResumer.h"
#include "model/DBModelContext.h"
#include "model/DBQueryModel.h"
#include "model/DBSchemaV1.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/DisplayText.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReadRefreshInterval.h"
#include "widgets/Symbols.h"
#include "widgets/TextStyles.h"
#include "widgets/WrappingText.h"
#include "windows/CoilStateGridView.h"
#include "windows/DeviceIdentificationCategoryView.h"
#include "windows/FailureLine.h"
#include "windows/FloatWindowButton.h"
#include "windows/HostingWindowFinder.h"
#include "windows/ReadRegisterMatrixView.h"
#include "windows/ReadResultTexts.h"
#include "windows/WindowLevel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using DBSchemaV1::DBModelRequest;

namespace {

constexpr int initialWidth = 464;
constexpr int initialHeight = 250;
// The narrowest content fills the window at the width it is created at.
constexpr int minimumContentWidth = initialWidth - 2 * 12;
// The widest the header's lines ask to be, in characters; longer ones wrap.
constexpr int headerLineLength = 40;

int s_liveRefreshLoops = 0;
int s_liveEventTasks = 0;

// Counts a coroutine as live for as long as the guard is in its frame.
class LiveCount {
public:
    explicit LiveCount(int& count)
        : m_count(count) {
        ++m_count;
    }
    ~LiveCount() { --m_count; }
    LiveCount(const LiveCount&) = delete;
    LiveCount& operator=(const LiveCount&) = delete;

private:
    int& m_count;
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

ReadRequestResultsWindow::ReadRequestResultsWindow(DBModelContext& context,
                                                   ExecutionManager& executionManager,
                                                   QUuid requestID, QWidget* parent)
    : QMainWindow(parent)
    , m_executionManager(executionManager)
    , m_requestID(requestID)
    , m_requests(DBQueryModel::create<DBModelRequest>(
          context,
          {.predicate =
               [requestID](const DBModelRequest& r) {
                   return r.requestID() == requestID;
               }},
          {},
          // What the header, the guard and the refresh handler read.
          {"requestID", "name", "enabled", "automaticRefreshEnabled", "device.name",
           "function.name", "function.modBusFunctionValue", "function.requestType"})) {
    setWindowTitle(title);
    m_floatButton = FloatWindowButton::addToToolBar(this);
    buildContent();
    resize(initialWidth, initialHeight);

    auto* finder = new HostingWindowFinder(centralWidget());
    connect(finder, &HostingWindowFinder::windowKnown, this,
            &ReadRequestResultsWindow::windowKnown);
    connect(finder, &HostingWindowFinder::windowWillClose, this,
            &ReadRequestResultsWindow::disappear);
    connect(m_floatButton, &FloatWindowButton::selectedChanged, this,
            &ReadRequestResultsWindow::applyWindowLevel);

    // The live query reports the edits that change what the window shows.
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_requests.get(), signal, this, &ReadRequestResultsWindow::scheduleUpdate);
    }
    connect(m_requests.get(), &QAbstractItemModel::dataChanged, this,
            &ReadRequestResultsWindow::scheduleUpdate);
    connect(m_requests.get(), &QAbstractItemModel::modelReset, this,
            &ReadRequestResultsWindow::scheduleUpdate);

    if (const DBModelRequest* found = request()) {
        m_automaticRefreshEnabled = found->automaticRefreshEnabled();
    }
    updateContent();
}

ReadRequestResultsWindow::~ReadRequestResultsWindow() {
    disappear();
}

int ReadRequestResultsWindow::liveRefreshLoops() {
    return s_liveRefreshLoops;
}

int ReadRequestResultsWindow::liveEventTasks() {
    return s_liveEventTasks;
}

bool ReadRequestResultsWindow::isFloating() const {
    return m_floatButton->isSelected();
}

DBModelRequest* ReadRequestResultsWindow::request() const {
    for (DBEntity* entity : m_requests->entities()) {
        auto* candidate = static_cast<DBModelRequest*>(entity);
        if (!candidate->isDeleted() && candidate->requestID() == m_requestID) {
            return candidate;
        }
    }
    return nullptr;
}

bool ReadRequestResultsWindow::isEnabledReadRequest(const DBModelRequest& request) {
    return request.enabled() && request.hasReadFunction();
}

void ReadRequestResultsWindow::buildContent() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);

    // The content keeps its ideal size; the window grows to fit it and any
    // room to spare stays below and to the right.
    auto* column = new QWidget(central);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // A floor for the width that still lets wider content widen the column
    // (an explicit minimum width would cap the column's minimum there).
    layout->addSpacerItem(new QSpacerItem(minimumContentWidth, 0, QSizePolicy::Fixed));
    outer->addWidget(column, 0, Qt::AlignTop | Qt::AlignLeft);

    m_notFound = new ContentUnavailableView(
        QStringLiteral("exclamationmark.triangle"), QStringLiteral("Request Not Found"),
        QStringLiteral("The associated Read Request could not be found."), column);
    layout->addWidget(m_notFound);

    m_main = new QWidget(column);
    auto* main = new QVBoxLayout(m_main);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(8);
    layout->addWidget(m_main);

    // Header: the title row, the Device line and the Function line.
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    // The Request's name and the lines under it wrap: a long one (any text
    // of the store) never widens the window past the screen.
    m_name = new WrappingText(m_main);
    m_name->setPreferredLineLength(headerLineLength);
    TextStyles::apply(m_name, TextStyle::title2);
    titleRow->addWidget(m_name, 0, Qt::AlignTop);
    titleRow->addSpacing(12);
    titleRow->addStretch(1);

    m_refreshButton = new QPushButton(m_main);
    m_refreshButton->setIcon(
        Symbols::icon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    Symbols::tag(m_refreshButton, QStringLiteral("arrow.clockwise"));
    connect(m_refreshButton, &QPushButton::clicked, this,
            qOverload<>(&ReadRequestResultsWindow::startExecution));
    titleRow->addWidget(m_refreshButton);

    m_picker = new QWidget(m_main);
    auto* pickerRow = new QHBoxLayout(m_picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(6);
    QLabel* pickerLabel = PlainLabel::create(QStringLiteral("Refresh interval"), m_picker);
    m_pickerBox = new QComboBox(m_picker);
    for (const ReadRefreshInterval interval : ReadRefreshIntervals::all) {
        m_pickerBox->addItem(ReadRefreshIntervals::label(interval),
                             ReadRefreshIntervals::rawValue(interval));
    }
    // A screen reader names the picker by its label.
    pickerLabel->setBuddy(m_pickerBox);
    m_pickerBox->setAccessibleName(pickerLabel->text());
    // Only the user's choice counts: setting the window's period moves the
    // index too, and must not restart the loop.
    connect(m_pickerBox, &QComboBox::activated, this, [this](int index) {
        chooseRefreshInterval(m_pickerBox->itemData(index).toLongLong());
    });
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_pickerBox);
    titleRow->addWidget(m_picker);
    header->addLayout(titleRow);

    m_deviceLine = new WrappingText(m_main);
    TextStyles::makeSecondary(m_deviceLine);
    header->addWidget(m_deviceLine);
    m_functionLine = new WrappingText(m_main);
    TextStyles::makeSecondary(m_functionLine);
    header->addWidget(m_functionLine);
    main->addLayout(header);

    main->addWidget(divider(m_main));

    // The result area: one of the value views, then the failure line.
    m_identification = new QWidget(m_main);
    auto* identification = new QVBoxLayout(m_identification);
    identification->setContentsMargins(0, 0, 0, 0);
    identification->setSpacing(12);
    main->addWidget(m_identification);

    m_coilGrid = new CoilStateGridView(m_main);
    main->addWidget(m_coilGrid);
    m_registerMatrix = new ReadRegisterMatrixView(8, 56, 8, 12, m_main);
    main->addWidget(m_registerMatrix);
    m_failureLine = new FailureLine(m_main);
    main->addWidget(m_failureLine);
    m_waiting = PlainLabel::create(QStringLiteral("Waiting for results..."), m_main);
    TextStyles::makeSecondary(m_waiting);
    main->addWidget(m_waiting);

    // Names by which tests and tools find the parts.
    m_notFound->setObjectName(QStringLiteral("notFound"));
    m_name->setObjectName(QStringLiteral("requestName"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_pickerBox->setObjectName(QStringLiteral("refreshIntervalPicker"));
    m_deviceLine->setObjectName(QStringLiteral("deviceLine"));
    m_functionLine->setObjectName(QStringLiteral("functionLine"));
    m_identification->setObjectName(QStringLiteral("identification"));
    m_coilGrid->setObjectName(QStringLiteral("coilGrid"));
    m_registerMatrix->setObjectName(QStringLiteral("registerMatrix"));
    m_failureLine->setObjectName(QStringLiteral("failureLine"));
    m_waiting->setObjectName(QStringLiteral("waiting"));
    setCentralWidget(central);
}

void ReadRequestResultsWindow::windowKnown(QWidget* window) {
    m_viewWindow = window;
    applyWindowLevel();
    appear();
}

void ReadRequestResultsWindow::applyWindowLevel() {
    if (m_viewWindow != nullptr && !m_closed) {
        WindowLevel::apply(m_viewWindow, m_floatButton->isSelected());
    }
}

void ReadRequestResultsWindow::appear() {
    if (m_appeared || m_closed) {
        return;
    }
    m_appeared = true;
    const DBModelRequest* found = request();
    if (found == nullptr) {
        return;
    }
    m_refreshIntervalSeconds = found->readRefreshIntervalSeconds();
    startExecution(*found);
    // Looked up again: the run's start may have reported already.
    if (const DBModelRequest* again = request(); again && again->automaticRefreshEnabled()) {
        restartRefresh(*again, m_refreshIntervalSeconds);
    }
    updateContent();
}

void ReadRequestResultsWindow::disappear() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    stopRefresh();
    stopEventTask();
    if (m_executionID) {
        // A run still in progress goes on in the engine, unobserved.
        m_executionManager.detachExecution(*m_executionID);
    }
    m_executionID.reset();
    m_isExecuting = false;
}

void ReadRequestResultsWindow::startExecution() {
    if (const DBModelRequest* found = request()) {
        startExecution(*found);
    }
}

void ReadRequestResultsWindow::startExecution(const DBModelRequest& request) {
    if (m_closed || m_executionID) {
        return;
    }
    if (!isEnabledReadRequest(request)) {
        m_errorMessage = ReadResultTexts::notAnEnabledReadRequest;
        updateContent();
        return;
    }
    const QUuid executionID = m_executionManager.startRequest(request);
    m_errorMessage.reset();
    std::optional<ExecutionEventStream> stream = m_executionManager.eventStream(executionID);
    if (!stream) {
        m_executionManager.detachExecution(executionID);
        m_errorMessage = ReadResultTexts::unableToMonitor;
        updateContent();
        return;
    }
    follow(executionID, std::move(*stream));
}

void ReadRequestResultsWindow::follow(QUuid executionID, ExecutionEventStream stream) {
    m_executionID = executionID;
    m_isExecuting = true;
    m_eventStop.emplace();
    updateContent();
    monitorEvents(this, std::move(stream), executionID, m_eventStop->get_token());
}

QCoro::Task<> ReadRequestResultsWindow::monitorEvents(QPointer<ReadRequestResultsWindow> window,
                                                      ExecutionEventStream stream,
                                                      QUuid executionID, std::stop_token stop) {
    const LiveCount live(s_liveEventTasks);
    while (true) {
        std::optional<ExecutionEvent> event = co_await stream.next();
        // The window may have closed while the stream was quiet.
        if (window.isNull() || stop.stop_requested()) {
            co_return;
        }
        if (!event) {
            break;
        }
        const auto* completed = event->get<ExecutionEvent::RequestCompleted>();
        if (completed != nullptr && completed->requestID == window->m_requestID) {
            window->apply(completed->result);
        }
    }
    window->executionEnded(executionID);
}

void ReadRequestResultsWindow::executionEnded(QUuid executionID) {
    if (m_executionID != executionID) {
        return;
    }
    m_executionManager.detachExecution(executionID);
    m_isExecuting = false;
    m_executionID.reset();
    m_eventStop.reset();
    updateContent();
}

void ReadRequestResultsWindow::stopEventTask() {
    if (m_eventStop) {
        m_eventStop->request_stop();
        m_eventStop.reset();
    }
}

void ReadRequestResultsWindow::apply(const RequestExecutionResult& result) {
    using R = RequestExecutionResult;
    const auto clearValues = [this] {
        m_coilStartAddress.reset();
        m_coilStates.reset();
        m_registerStartAddress.reset();
        m_registerValues.reset();
        m_deviceIdentificationResult.reset();
        m_errorMessage.reset();
        m_resultsDirty = true;
    };
    if (const auto* success = result.get<R::Success>()) {
        const ModbusResponseData& data = success->response.data;
        if (const auto* bits = data.get<ModbusResponseData::ReadBits>()) {
            clearValues();
            m_coilStartAddress = bits->startAddress;
            m_coilStates = bits->states;
        } else if (const auto* registers = data.get<ModbusResponseData::ReadRegisters>()) {
            clearValues();
            m_registerStartAddress = registers->startAddress;
            m_registerValues = registers->values;
        } else {
            m_errorMessage = ReadResultTexts::unsupportedData;
        }
    } else if (const auto* identification = result.get<R::DeviceIdentification>()) {
        clearValues();
        m_deviceIdentificationResult = identification->result;
    } else {
        // A failure keeps the values of an earlier success on screen.
        m_errorMessage = ReadResultTexts::failureMessage(result);
    }
    updateContent();
}

void ReadRequestResultsWindow::chooseRefreshInterval(std::int64_t seconds) {
    if (m_closed) {
        return;
    }
    m_refreshIntervalSeconds = seconds;
    if (const DBModelRequest* found = request()) {
        restartRefresh(*found, seconds);
    }
    updateContent();
}

void ReadRequestResultsWindow::restartRefresh(const DBModelRequest& request, std::int64_t seconds) {
    stopRefresh();
    if (m_closed || !request.automaticRefreshEnabled() || !isEnabledReadRequest(request)) {
        return;
    }
    if (!ReadRefreshIntervals::fromRawValue(seconds)) {
        return;
    }
    m_refreshStop.emplace();
    refreshLoop(this, std::chrono::seconds(seconds), m_refreshStop->get_token());
}

void ReadRequestResultsWindow::stopRefresh() {
    if (m_refreshStop) {
        m_refreshStop->request_stop();
        m_refreshStop.reset();
    }
}

// Ticks keep to the cadence set when the loop started, whatever a run costs:
// each deadline is one period after the previous one. After the computer slept
// through deadlines, one tick comes at once and the cadence restarts from it.
QCoro::Task<> ReadRequestResultsWindow::refreshLoop(QPointer<ReadRequestResultsWindow> window,
                                                    std::chrono::milliseconds period,
                                                    std::stop_token stop) {
    const LiveCount live(s_liveRefreshLoops);

    std::int64_t deadline = suspendAwareMilliseconds() + period.count();
    while (!stop.stop_requested()) {
        const std::chrono::milliseconds remaining(deadline - suspendAwareMilliseconds());
        if (co_await cancellableSleep(remaining, stop) == SleepOutcome::stopped) {
            co_return;
        }
        if (window.isNull() || stop.stop_requested()) {
            co_return;
        }
        window->refreshTick();
        const std::int64_t now = suspendAwareMilliseconds();
        deadline += period.count();
        if (deadline <= now) {
            deadline = now + period.count();
        }
    }
}

void ReadRequestResultsWindow::refreshTick() {
    const DBModelRequest* found = request();
    // A tick that finds a run in progress is skipped, never queued.
    if (found == nullptr || !found->automaticRefreshEnabled() || !isEnabledReadRequest(*found) ||
        m_isExecuting || m_executionID) {
        return;
    }
    startExecution(*found);
}

void ReadRequestResultsWindow::automaticRefreshChanged(bool enabled) {
    if (!enabled) {
        stopRefresh();
        return;
    }
    if (const DBModelRequest* found = request(); found && m_appeared) {
        restartRefresh(*found, m_refreshIntervalSeconds);
    }
}

void ReadRequestResultsWindow::scheduleUpdate() {
    if (m_updateScheduled || m_closed) {
        return;
    }
    m_updateScheduled = true;
    EventLoopResumer::runSoon(this, [this] {
        m_updateScheduled = false;
        updateContent();
    });
}

void ReadRequestResultsWindow::updateContent() {
    if (m_closed) {
        return;
    }
    const DBModelRequest* found = request();
    // A deleted Request counts as automatic refresh turned off.
    const bool automaticRefresh = found != nullptr && found->automaticRefreshEnabled();
    if (automaticRefresh != m_automaticRefreshEnabled) {
        m_automaticRefreshEnabled = automaticRefresh;
        automaticRefreshChanged(automaticRefresh);
    }
    m_notFound->setVisible(found == nullptr);
    m_main->setVisible(found != nullptr);
    if (found != nullptr) {
        updateHeader(*found);
        updateResults();
    }
}

void ReadRequestResultsWindow::updateHeader(const DBModelRequest& request) {
    m_name->setText(DisplayText::of(request.name()));
    const bool automaticRefresh = request.automaticRefreshEnabled();
    m_refreshButton->setVisible(!automaticRefresh);
    m_picker->setVisible(automaticRefresh);
    m_refreshButton->setText(m_isExecuting ? QStringLiteral("Executing...")
                                           : QStringLiteral("Refresh"));
    m_refreshButton->setEnabled(!m_isExecuting && isEnabledReadRequest(request));
    // A period that is not one of the nine selects nothing.
    const auto interval = ReadRefreshIntervals::fromRawValue(m_refreshIntervalSeconds);
    m_pickerBox->setCurrentIndex(
        interval ? m_pickerBox->findData(ReadRefreshIntervals::rawValue(*interval)) : -1);

    // The names stand apart from the words around them (DisplayText).
    const auto* device = request.device();
    m_deviceLine->setText(QStringLiteral("Device: ") + (device != nullptr
                                                            ? DisplayText::of(device->name())
                                                            : QStringLiteral("Not assigned")));
    const auto* function = request.function();
    m_functionLine->setText(
        function != nullptr
            ? QString::asprintf("Function: 0x%02X, ", unsigned(function->modBusFunctionValue())) +
                  DisplayText::of(function->name())
            : QStringLiteral("Not assigned"));
}

void ReadRequestResultsWindow::updateResults() {
    const bool identification = m_deviceIdentificationResult.has_value();
    const bool coils = !identification && m_coilStates && m_coilStartAddress;
    const bool registers = !identification && !coils && m_registerValues && m_registerStartAddress;

    if (m_resultsDirty) {
        m_resultsDirty = false;
        // Rebuilt per result: the objects differ from one read to the next.
        qDeleteAll(m_identification->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        if (identification) {
            QLayout* layout = m_identification->layout();
            layout->addWidget(new DeviceIdentificationCategoryView(
                QStringLiteral("Basic Device Identification"), m_deviceIdentificationResult->basic,
                m_identification));
            layout->addWidget(divider(m_identification));
            layout->addWidget(new DeviceIdentificationCategoryView(
                QStringLiteral("Regular Device Identification"),
                m_deviceIdentificationResult->regular, m_identification));
        }
        m_coilGrid->setStates(coils ? *m_coilStartAddress : 0,
                              coils ? *m_coilStates : std::vector<bool>{});
        m_registerMatrix->setValues(registers ? *m_registerStartAddress : 0,
                                    registers ? *m_registerValues : std::vector<std::uint16_t>{});
    }
    m_identification->setVisible(identification);
    m_coilGrid->setVisible(coils);
    m_registerMatrix->setVisible(registers);
    m_failureLine->setVisible(m_errorMessage.has_value());
    m_failureLine->setText(m_errorMessage.value_or(QString()));
    m_waiting->setVisible(!identification && !coils && !registers && !m_errorMessage);
}

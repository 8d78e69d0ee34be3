#include "windows/ReadRequestResultsWindow.h"

#include "model/DBModelContext.h"
#include "model/DBQueryModel.h"
#include "model/DBSchemaV1.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/DisplayText.h"
#include "widgets/FittedContentArea.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReadRefreshInterval.h"
#include "widgets/StoreFollower.h"
#include "widgets/Symbols.h"
#include "widgets/TextStyles.h"
#include "widgets/WrappingLabel.h"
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

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelFunction;
using DBSchemaV1::DBModelRequest;

namespace {

constexpr int initialWidth = 464;
constexpr int initialHeight = 250;
// The narrowest content fills the window at the width it is created at.
constexpr int minimumContentWidth = initialWidth - 2 * 12;
// The widest the header's lines ask to be, in characters; longer ones wrap.
constexpr int headerLineLength = 40;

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
    , m_requestID(requestID)
    , m_requests(DBQueryModel::create<DBModelRequest>(
          context,
          {.predicate =
               [requestID](const DBModelRequest& r) {
                   return r.requestID() == requestID;
               }},
          {},
          // What the header, the guard and the refresh handler read.
          {DBModelRequest::Property::requestID, DBModelRequest::Property::name,
           DBModelRequest::Property::enabled, DBModelRequest::Property::automaticRefreshEnabled,
           dbPath(DBModelRequest::Property::device, DBModelDevice::Property::name),
           dbPath(DBModelRequest::Property::function, DBModelFunction::Property::name),
           dbPath(DBModelRequest::Property::function,
                  DBModelFunction::Property::modBusFunctionValue),
           dbPath(DBModelRequest::Property::function, DBModelFunction::Property::requestType)}))
    , m_runs(new ReadRequestRuns(
          executionManager, requestID, [this] { return request(); }, this)) {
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

    // The live query reports the edits that change what the window shows,
    // gathered and shown once per event-loop turn; what the runs hold shows
    // at once.
    (new StoreFollower(this, [this] {
        m_runs->requestEdited();
        updateContent();
    }))->follow(*m_requests);
    connect(m_runs, &ReadRequestRuns::changed, this, &ReadRequestResultsWindow::updateContent);
    updateContent();
}

ReadRequestResultsWindow::~ReadRequestResultsWindow() {
    disappear();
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

void ReadRequestResultsWindow::buildContent() {
    // The content keeps its ideal size; the window grows to fit it, up to the
    // screen, and any room to spare stays below and to the right.
    m_area = new FittedContentArea(this);
    QWidget* column = m_area->content();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // A floor for the width that still lets wider content widen the column
    // (an explicit minimum width would cap the column's minimum there).
    layout->addSpacerItem(new QSpacerItem(minimumContentWidth, 0, QSizePolicy::Fixed));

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
    m_name = new WrappingLabel(QAccessible::Heading, m_main);
    m_name->setPreferredLineLength(headerLineLength);
    TextStyles::apply(m_name, TextStyle::title2);
    titleRow->addWidget(m_name, 0, Qt::AlignTop);
    titleRow->addSpacing(12);
    titleRow->addStretch(1);

    m_refreshButton = new QPushButton(m_main);
    m_refreshButton->setIcon(
        Symbols::icon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    Symbols::tag(m_refreshButton, QStringLiteral("arrow.clockwise"));
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { startExecution(); });
    titleRow->addWidget(m_refreshButton, 0, Qt::AlignTop);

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
    titleRow->addWidget(m_picker, 0, Qt::AlignTop);
    header->addLayout(titleRow);

    m_deviceLine = new WrappingLabel(QAccessible::StaticText, m_main);
    TextStyles::makeSecondary(m_deviceLine);
    header->addWidget(m_deviceLine);
    m_functionLine = new WrappingLabel(QAccessible::StaticText, m_main);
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
    column->setObjectName(QStringLiteral("content"));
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
}

void ReadRequestResultsWindow::windowKnown(QWidget* window) {
    m_viewWindow = window;
    applyWindowLevel();
    if (!m_closed) {
        m_runs->begin();
    }
}

void ReadRequestResultsWindow::applyWindowLevel() {
    if (m_viewWindow != nullptr && !m_closed) {
        WindowLevel::apply(m_viewWindow, m_floatButton->isSelected());
    }
}

void ReadRequestResultsWindow::disappear() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_runs->stop();
}

void ReadRequestResultsWindow::updateContent() {
    if (m_closed) {
        return;
    }
    const DBModelRequest* found = request();
    m_notFound->setVisible(found == nullptr);
    m_main->setVisible(found != nullptr);
    if (found != nullptr) {
        updateHeader(*found);
        updateResults();
    }
    // At once, so that the window shows the new content whole when it next paints.
    m_area->fitContent();
}

void ReadRequestResultsWindow::updateHeader(const DBModelRequest& request) {
    m_name->setText(DisplayText::of(request.name()));
    const bool automaticRefresh = request.automaticRefreshEnabled();
    m_refreshButton->setVisible(!automaticRefresh);
    m_picker->setVisible(automaticRefresh);
    const bool executing = m_runs->isExecuting();
    m_refreshButton->setText(executing ? QStringLiteral("Executing...")
                                       : QStringLiteral("Refresh"));
    m_refreshButton->setEnabled(!executing && ReadRequestRuns::isEnabledReadRequest(request));
    // A period that is not one of the nine selects nothing.
    const auto interval = ReadRefreshIntervals::fromRawValue(m_runs->refreshIntervalSeconds());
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
    const ReadRequestValues& values = m_runs->values();
    const std::optional<QString> errorMessage = m_runs->errorMessage();
    const bool identification = values.deviceIdentification.has_value();
    const bool coils = !identification && values.coilStates && values.coilStartAddress;
    const bool registers =
        !identification && !coils && values.registerValues && values.registerStartAddress;

    if (m_shownValues != m_runs->valuesGeneration()) {
        m_shownValues = m_runs->valuesGeneration();
        // Rebuilt per result: the objects differ from one read to the next.
        qDeleteAll(m_identification->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        if (identification) {
            QLayout* layout = m_identification->layout();
            layout->addWidget(new DeviceIdentificationCategoryView(
                QStringLiteral("Basic Device Identification"), values.deviceIdentification->basic,
                m_identification));
            layout->addWidget(divider(m_identification));
            layout->addWidget(new DeviceIdentificationCategoryView(
                QStringLiteral("Regular Device Identification"),
                values.deviceIdentification->regular, m_identification));
        }
        m_coilGrid->setStates(coils ? *values.coilStartAddress : 0,
                              coils ? *values.coilStates : std::vector<bool>{});
        m_registerMatrix->setValues(registers ? *values.registerStartAddress : 0,
                                    registers ? *values.registerValues
                                              : std::vector<std::uint16_t>{});
    }
    m_identification->setVisible(identification);
    m_coilGrid->setVisible(coils);
    m_registerMatrix->setVisible(registers);
    m_failureLine->setVisible(errorMessage.has_value());
    m_failureLine->setText(errorMessage.value_or(QString()));
    m_waiting->setVisible(!identification && !coils && !registers && !errorMessage);
}

#include "settings/GeneralView.h"

#include "editors/PropertyBinding.h"
#include "fields/ValueStepper.h"
#include "logging/FileLogger.h"
#include "model/DBModelApp.h"
#include "settings/SettingsLayout.h"
#include "widgets/PlainLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using DBSchemaV1::DBModelApp;

namespace {

// A row: its label, a flexible space and its control; returns the label.
QLabel* addRow(QVBoxLayout* rows, const QString& text, QWidget* control) {
    QLabel* label = PlainLabel::forField(text, control);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(control);
    rows->addLayout(row);
    return label;
}

void describe(QWidget* control, const QString& name, const QString& hint) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(hint);
}

// A switch in a row of its own, named `name` for screen readers.
QCheckBox* addSwitchRow(QVBoxLayout* rows, const QString& text, const QString& name,
                        const QString& hint) {
    auto* box = new QCheckBox;
    describe(box, name, hint);
    addRow(rows, text, box);
    return box;
}

// Writes only a value that differs, so that pressing "Defaults" at the
// defaults changes nothing and tells no observer.
template <class V>
void assign(DBModelApp& row, V (DBModelApp::*getter)() const, void (DBModelApp::*setter)(V),
            const V& value) {
    if ((row.*getter)() != value) {
        (row.*setter)(value);
    }
}

// A stepper written when the user steps it.
void bindStepper(ValueStepper* stepper, DBModelApp& row, const char* property,
                 std::uint64_t (DBModelApp::*getter)() const,
                 void (DBModelApp::*setter)(std::uint64_t)) {
    auto* binding = bindValue(stepper, row, property, getter, setter,
                              [stepper](const std::uint64_t& value) { stepper->setValue(value); });
    QObject::connect(stepper, &ValueStepper::stepped, binding,
                     [binding](std::uint64_t value) { binding->setValue(value); });
}

} // namespace

GeneralView::GeneralView(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : QWidget(parent)
    , m_logger(logger)
    , m_formRow(context, logger) {
    QVBoxLayout* stack = SettingsLayout::formStack(this);

    SettingsLayout::addHeading(stack, QStringLiteral("Request / Macro behaviour"));
    QVBoxLayout* behaviour = SettingsLayout::addGroup(stack);
    m_waitOnBusy = addSwitchRow(behaviour, QStringLiteral("Wait for busy Modbus Device"),
                                QStringLiteral("Wait for busy Modbus Device"),
                                QStringLiteral("Select to wait on busy Modbus Device"));

    SettingsLayout::addHeading(stack, QStringLiteral("Logging"));
    QVBoxLayout* logging = SettingsLayout::addGroup(stack);

    m_logging =
        addSwitchRow(logging, QStringLiteral("Enable logging"), QStringLiteral("Enable Logging"),
                     QStringLiteral("Select to enable logging"));

    m_logLevel = new QComboBox;
    for (enumLogLevel level : enumLogLevelAllCases) {
        m_logLevel->addItem(enumLogLevelRawValue(level));
    }
    m_logLevel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    describe(m_logLevel, QStringLiteral("Log level"), QStringLiteral("Select log level"));
    addRow(logging, QStringLiteral("Log level:"), m_logLevel);

    m_maxFileSize = new ValueStepper(1, 10);
    describe(m_maxFileSize, QStringLiteral("Maximum log size in MBytes"),
             QStringLiteral("Select the maximum log size in MegaBytes"));
    m_maxFileSizeLabel =
        addRow(logging, QStringLiteral("Maximum log size (MBytes):"), m_maxFileSize);

    m_rotationCount = new ValueStepper(1, 100);
    describe(m_rotationCount, QStringLiteral("Maximum quantity of log files"),
             QStringLiteral("Select the maximum quantity of log files to retain before rotation"));
    m_rotationCountLabel = addRow(logging, QStringLiteral("Maximum log files:"), m_rotationCount);

    // Both steppers as wide as the wider one, so their arrows line up.
    const int stepperWidth =
        std::max(m_maxFileSize->sizeHint().width(), m_rotationCount->sizeHint().width());
    m_maxFileSize->setMinimumWidth(stepperWidth);
    m_rotationCount->setMinimumWidth(stepperWidth);

    stack->addStretch(1);

    m_defaults = new QPushButton(QStringLiteral("Defaults"));
    describe(m_defaults, QStringLiteral("Defaults"),
             QStringLiteral("Select to reset to default values"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 10, 10, 10);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_defaults);
    stack->addLayout(buttonRow);

    // Bound controls write only the user's own edits: what they signal while
    // they are shown the row is not taken as one.
    DBModelApp& row = appSettingsRow();
    bindChecked(m_waitOnBusy, row, DBModelApp::Property::waitOnModbusDeviceBusy,
                &DBModelApp::waitOnModbusDeviceBusy, &DBModelApp::setWaitOnModbusDeviceBusy);
    bindChecked(m_logging, row, DBModelApp::Property::logging, &DBModelApp::logging,
                &DBModelApp::setLogging);
    // A level text that names no level selects no item.
    auto* level = bindValue(m_logLevel, row, DBModelApp::Property::logLevel, &DBModelApp::logLevel,
                            &DBModelApp::setLogLevel, [this](const QString& text) {
                                m_logLevel->setCurrentIndex(m_logLevel->findText(text));
                            });
    connect(m_logLevel, &QComboBox::activated, level,
            [this, level](int index) { level->setValue(m_logLevel->itemText(index)); });
    // A stored size or count outside the steppers' ranges is shown unchanged.
    bindStepper(m_maxFileSize, row, DBModelApp::Property::logMaxFileSize,
                &DBModelApp::logMaxFileSize, &DBModelApp::setLogMaxFileSize);
    bindStepper(m_rotationCount, row, DBModelApp::Property::logRotationCount,
                &DBModelApp::logRotationCount, &DBModelApp::setLogRotationCount);
    // The logging controls are greyed out, keeping their values, while logging is off.
    new PropertyBinding(m_logging, &row, DBModelApp::Property::logging, [this, &row] {
        const bool enabled = row.logging();
        for (QWidget* part :
             std::initializer_list<QWidget*>{m_logLevel, m_maxFileSizeLabel, m_maxFileSize,
                                             m_rotationCountLabel, m_rotationCount}) {
            part->setEnabled(enabled);
        }
    });
    connect(m_defaults, &QPushButton::clicked, this, &GeneralView::resetToDefaults);
}

GeneralView::~GeneralView() = default;

void GeneralView::resetToDefaults() {
    // The logger follows the row at once, so the line goes first: it is
    // written only when logging is on and admits info now, and is never lost
    // to the reset switching logging off.
    m_logger.log(enumLogLevel::info, QStringLiteral("AppSettingsView"),
                 QStringLiteral("GeneralView"), QStringLiteral("Reset to defaults"));

    const DBModelApp defaults;
    DBModelApp& row = appSettingsRow();
    assign(row, &DBModelApp::logging, &DBModelApp::setLogging, defaults.logging());
    assign(row, &DBModelApp::logname, &DBModelApp::setLogname, defaults.logname());
    assign(row, &DBModelApp::logLevel, &DBModelApp::setLogLevel, defaults.logLevel());
    assign(row, &DBModelApp::logMaxFileSize, &DBModelApp::setLogMaxFileSize,
           defaults.logMaxFileSize());
    assign(row, &DBModelApp::logRotationCount, &DBModelApp::setLogRotationCount,
           defaults.logRotationCount());
}

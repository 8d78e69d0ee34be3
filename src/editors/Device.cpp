#include "editors/Device.h"

#include "editors/HexadecimalBinding.h"
#include "editors/PropertyBinding.h"
#include "fields/HexadecimalTextField.h"
#include "fields/IPUtils.h"
#include "fields/InvalidTextStyle.h"
#include "fields/OneLineText.h"
#include "fields/Stepper.h"
#include "fields/TCPPort.h"
#include "model/DBModelDevice.h"
#include "widgets/PlainLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using DBSchemaV1::DBModelDevice;

namespace {

constexpr int hostRowGap = 20;
constexpr int rowSpacing = 8;
constexpr int unitFieldWidth = 64;

} // namespace

Device::Device(DBModelDevice& device, QWidget* parent)
    : QWidget(parent)
    , m_device(device) {
    m_name = new QLineEdit(this);
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setAccessibleDescription(QStringLiteral("Enter the name of this modbus device"));
    m_name->setPlaceholderText(QStringLiteral("Required"));
    OneLineText::apply(m_name);

    m_host = new QLineEdit(this);
    m_host->setAccessibleName(QStringLiteral("FQDN or IP address"));
    m_host->setAccessibleDescription(
        QStringLiteral("Enter fully qualified domain name or IP address of Modbus TCP device"));
    m_host->setPlaceholderText(QStringLiteral("e.g. plc01.example.com"));
    // A host name is not a word: no completion, no capitals put in by the input method.
    m_host->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhPreferLowercase);

    m_port = new TCPPort(device.modBusTCPPort(), defaultPort, this);

    m_unit = new HexadecimalTextField(8, device.modBusTCPUnit(), this);
    m_unit->setMaximumValue(255);
    m_unit->setTitle(QStringLiteral("Modbus TCP Unit ID"));
    m_unit->setAccessibleName(QStringLiteral("Modbus TCP Unit Identifier"));
    m_unit->setFixedWidth(unitFieldWidth);
    m_unitStepper = new Stepper(QStringLiteral("Modbus TCP Unit Identifier"), this);
    m_unitStepper->setFixedHeight(m_unit->sizeHint().height());

    // The name and host fields start in one column.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(rowSpacing);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(PlainLabel::forField(QStringLiteral("Name:"), m_name, this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->setRowMinimumHeight(1, hostRowGap);
    grid->addWidget(PlainLabel::forField(QStringLiteral("FQDN or IP address: "), m_host, this), 2,
                    0);
    grid->addWidget(m_host, 2, 1);
    grid->addWidget(m_port, 2, 2);

    auto* unitRow = new QHBoxLayout;
    unitRow->setSpacing(rowSpacing);
    unitRow->addWidget(
        PlainLabel::forField(QStringLiteral("Modbus TCP Unit Identifier:"), m_unit, this));
    unitRow->addStretch(1);
    unitRow->addWidget(m_unit);
    // The port field's spacing, so that both steppers stand in one column.
    unitRow->addSpacing(4 - rowSpacing);
    unitRow->addWidget(m_unitStepper);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    layout->addLayout(grid);
    layout->addLayout(unitRow);
    layout->addSpacing(rowSpacing);
    layout->addWidget(divider);
    layout->addSpacing(rowSpacing);
    layout->addWidget(PlainLabel::create(QStringLiteral("Note:"), this));
    auto* note = PlainLabel::create(
        QStringLiteral("The default TCP Unit Identifer is suitable for most operations."), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    setTabOrder(m_name, m_host);
    setTabOrder(m_host, m_port);
    setTabOrder(m_port, m_unit);

    bindText(m_name, device, DBModelDevice::Property::name, &DBModelDevice::name,
             &DBModelDevice::setName);
    bindText(m_host, device, DBModelDevice::Property::modBusEndpoint,
             &DBModelDevice::modBusEndpoint, &DBModelDevice::setModBusEndpoint);
    // Every change of the host, typed here or made elsewhere, is checked again;
    // the first check runs now, before the form is first painted.
    new PropertyBinding(m_host, &device, DBModelDevice::Property::modBusEndpoint,
                        [this] { validateEndpoint(); });

    // The port field does not follow the stored port (its text stays until
    // the next commit or step), but it steps from it.
    auto* port = bindValue(m_port, device, DBModelDevice::Property::modBusTCPPort,
                           &DBModelDevice::modBusTCPPort, &DBModelDevice::setModBusTCPPort,
                           [this](const std::uint16_t& value) { m_port->setPort(value); });
    connect(m_port, &TCPPort::portEdited, port,
            [port](std::uint16_t value) { port->setValue(value); });

    m_unitBinding =
        bindHexadecimal(m_unit, device, DBModelDevice::Property::modBusTCPUnit,
                        &DBModelDevice::modBusTCPUnit, &DBModelDevice::setModBusTCPUnit);
    m_unitStepper->stepWithArrowKeysOf(m_unit);
    connect(m_unitStepper, &Stepper::incrementRequested, this, &Device::incrementUnitID);
    connect(m_unitStepper, &Stepper::decrementRequested, this, &Device::decrementUnitID);
}

void Device::validateEndpoint() {
    m_validModBusEndpoint = IPUtils::validate(m_device.modBusEndpoint());
    InvalidTextStyle::apply(m_host, IPUtils::whyInvalid(m_device.modBusEndpoint()));
}

void Device::incrementUnitID() {
    const std::uint8_t unit = m_device.modBusTCPUnit();
    stepUnit(unit == 255 ? 0 : static_cast<std::uint8_t>(unit + 1));
}

void Device::decrementUnitID() {
    const std::uint8_t unit = m_device.modBusTCPUnit();
    stepUnit(unit == 0 ? 255 : static_cast<std::uint8_t>(unit - 1));
}

void Device::stepUnit(std::uint8_t unit) {
    m_unitBinding->setValue(unit);
    // The binding does not show its own writes: the field follows the stored
    // unit in canonical form, also while it has the focus.
    m_unit->setValue(m_unitBinding->value());
}

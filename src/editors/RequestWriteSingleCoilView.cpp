#include "editors/RequestWriteSingleCoilView.h"

#include "editors/FieldWidth.h"
#include "editors/HexadecimalTextField.h"
#include "model/DBModelRequest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

using DBSchemaV1::DBModelRequest;

RequestWriteSingleCoilView::RequestWriteSingleCoilView(DBModelRequest& request, QWidget* parent)
    : QGroupBox(parent)
    , m_request(&request)
    , m_addressField(new HexadecimalTextField(16, request.modBusAddress()))
    , m_stateSwitch(new QCheckBox(tr("Off/On"))) {
    m_addressField->setTitle(tr("Coil address"));
    m_addressField->setAccessibleName(tr("Coil address"));
    m_addressField->setAccessibleDescription(tr("Select Modbus address for this Request"));
    m_addressField->setAccessibleValueInDecimal(true);
    FieldWidth::fit(m_addressField, QStringLiteral("0xFFFF"));
    m_stateSwitch->setAccessibleName(tr("Toggle Off/On"));
    m_stateSwitch->setAccessibleDescription(tr("Toggle to send Off/On to selected Address"));

    auto* label = new QLabel(tr("Coil address:"));
    label->setBuddy(m_addressField);
    auto* row = new QHBoxLayout(this);
    row->addWidget(label);
    row->addWidget(m_addressField);
    row->addStretch();
    row->addWidget(m_stateSwitch);

    connect(m_addressField, &HexadecimalTextField::valueEdited, this, [this](std::uint32_t value) {
        if (m_request) {
            m_request->setModBusAddress(static_cast<std::uint16_t>(value));
        }
    });
    connect(m_stateSwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (m_request) {
            m_request->setModBusCoilState(on);
        }
    });
    connect(&request, &DBModelRequest::propertyChanged, this, &RequestWriteSingleCoilView::sync);
    sync();
}

void RequestWriteSingleCoilView::sync() {
    if (!m_request) {
        return;
    }
    m_addressField->setValue(m_request->modBusAddress());
    const QSignalBlocker blocker(m_stateSwitch);
    m_stateSwitch->setChecked(m_request->modBusCoilState());
}

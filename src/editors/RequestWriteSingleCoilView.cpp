/*
 * Builds the Write Single Coil editor: a hexadecimal coil-address field and an Off/On check box in
 * one row. Each control starts from the request's current value and is then bound to its property
 * through the getter and setter passed to the binding helpers.
 */
#include "editors/RequestWriteSingleCoilView.h"

#include "editors/HexadecimalBinding.h"
#include "editors/PropertyBinding.h"
#include "fields/FieldWidth.h"
#include "fields/HexadecimalTextField.h"
#include "model/DBModelRequest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

using DBSchemaV1::DBModelRequest;

RequestWriteSingleCoilView::RequestWriteSingleCoilView(DBModelRequest& request, QWidget* parent)
    : QGroupBox(parent)
    , m_addressField(new HexadecimalTextField(16, request.modBusAddress()))
    , m_stateSwitch(new QCheckBox(tr("Off/On"))) {
    m_addressField->setTitle(tr("Coil address"));
    m_addressField->setAccessibleName(tr("Coil address"));
    m_addressField->setAccessibleDescription(tr("Select Modbus address for this Request"));
    // Screen readers get the address as a decimal number instead of the hexadecimal text shown.
    m_addressField->setAccessibleValueInDecimal(true);
    // Sized to the widest text it can hold, so every address fits without scrolling.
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

    // The address binding uses the same Property, getter and setter triple as the coil-state
    // binding below, so edits and outside changes go through the request's own accessors.
    bindHexadecimal(m_addressField, request, DBModelRequest::Property::modBusAddress,
                    &DBModelRequest::modBusAddress, &DBModelRequest::setModBusAddress);
    bindChecked(m_stateSwitch, request, DBModelRequest::Property::modBusCoilState,
                &DBModelRequest::modBusCoilState, &DBModelRequest::setModBusCoilState);
}

/*
 * Builds the Write Single Register editor: the register address and the value to write, each a
 * hexadecimal field shown in one row. makeField gives both fields the same title, accessibility
 * and width setup, and each field is then bound to its property through its getter and setter. The
 * fields start from the stored values, so they show the request's current state before any binding
 * fires.
 */
#include "editors/RequestWriteSingleRegisterView.h"

#include "editors/HexadecimalBinding.h"
#include "editors/PropertyBinding.h"
#include "fields/FieldWidth.h"
#include "fields/HexadecimalTextField.h"
#include "model/DBModelRequest.h"

#include <QHBoxLayout>
#include <QLabel>

using DBSchemaV1::DBModelRequest;

namespace {

// A 16-bit field that screen readers read in decimal.
HexadecimalTextField* makeField(std::uint16_t value, const QString& title, const QString& hint) {
    // The title doubles as the accessible name, and the width is fitted to "0xFFFF", so both
    // fields end up the same width.
    auto* field = new HexadecimalTextField(16, value);
    field->setTitle(title);
    field->setAccessibleName(title);
    field->setAccessibleDescription(hint);
    field->setAccessibleValueInDecimal(true);
    FieldWidth::fit(field, QStringLiteral("0xFFFF"));
    return field;
}

} // namespace

RequestWriteSingleRegisterView::RequestWriteSingleRegisterView(DBModelRequest& request,
                                                               QWidget* parent)
    : QGroupBox(parent)
    , m_addressField(makeField(request.modBusRegisterAddress(), tr("Register address"),
                               tr("Select Modbus register address for this Request")))
    , m_valueField(makeField(request.modBusRegisterValue(), tr("Register value"),
                             tr("Enter Modbus register value for this Request"))) {
    auto* addressLabel = new QLabel(tr("Register address:"));
    addressLabel->setBuddy(m_addressField);
    auto* valueLabel = new QLabel(tr("Register value:"));
    valueLabel->setBuddy(m_valueField);
    auto* row = new QHBoxLayout(this);
    row->addWidget(addressLabel);
    row->addWidget(m_addressField);
    // A fixed gap separates the address pair from the value pair; the final stretch keeps both
    // pairs at the left.
    row->addSpacing(12);
    row->addWidget(valueLabel);
    row->addWidget(m_valueField);
    row->addStretch();

    // Each field binds to its own property, getter and setter. Edits go into the request, and
    // changes made elsewhere come back to the field.
    bindHexadecimal(m_addressField, request, DBModelRequest::Property::modBusRegisterAddress,
                    &DBModelRequest::modBusRegisterAddress,
                    &DBModelRequest::setModBusRegisterAddress);
    bindHexadecimal(m_valueField, request, DBModelRequest::Property::modBusRegisterValue,
                    &DBModelRequest::modBusRegisterValue, &DBModelRequest::setModBusRegisterValue);
}

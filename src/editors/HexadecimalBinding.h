// Binds a hexadecimal field to an unsigned integer property of a stored
// record (PropertyBinding): the field shows the stored number, also when it
// changes elsewhere, and each number the user types is written at once.
//
//     bindHexadecimal(addressField, request, "modBusAddress", &DBModelRequest::modBusAddress,
//                     &DBModelRequest::setModBusAddress);
#pragma once

#include "editors/PropertyBinding.h"
#include "fields/HexadecimalTextField.h"

#include <cstdint>

template <class Record, class Getter, class Setter>
auto* bindHexadecimal(HexadecimalTextField* field, Record& record, const char* property,
                      Getter getter, Setter setter) {
    using Value = property_binding_detail::ValueOf<Record, Getter>;
    auto* binding = bindValue(field, record, property, getter, setter,
                              [field](const Value& value) { field->setValue(value); });
    QObject::connect(
        field, &HexadecimalTextField::valueEdited, binding,
        [binding](std::uint32_t value) { binding->setValue(static_cast<Value>(value)); });
    return binding;
}

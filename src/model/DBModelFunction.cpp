/*
 * Builds Function objects and reads the Requests that use them. The public constructor draws a
 * fresh random functionID and stores requestType as given, so any text other than readType or
 * writeType makes isRead() and isWrite() both false.
 */
#include "model/DBModelFunction.h"

#include "model/DBModelRequest.h"

namespace DBSchemaV1 {

DBModelFunction::DBModelFunction()
    : DBEntity(kind) {}

DBModelFunction::DBModelFunction(bool modBusQuillonSupported, bool userEditable, QString name,
                                 std::uint8_t modBusFunctionValue, QString requestType,
                                 QString descriptionText, QString usageDescription)
    : DBEntity(kind)
    , m_functionID(QUuid::createUuid())
    , m_modBusQuillonSupported(modBusQuillonSupported)
    , m_userEditable(userEditable)
    , m_name(std::move(name))
    , m_modBusFunctionValue(modBusFunctionValue)
    , m_requestType(std::move(requestType))
    , m_descriptionText(std::move(descriptionText))
    , m_usageDescription(std::move(usageDescription)) {}

// To-many slot 0 is requests, cast from the base list, and comes back unordered.
QList<DBModelRequest*> DBModelFunction::requests() const {
    return castList<DBModelRequest>(toMany(0));
}

} // namespace DBSchemaV1

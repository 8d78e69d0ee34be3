/*
 * Builds Device objects and reads their Requests. The public constructor gives each new Device a
 * fresh random deviceID, while the private one leaves every field at its default.
 */
#include "model/DBModelDevice.h"

#include "model/DBModelRequest.h"

namespace DBSchemaV1 {

DBModelDevice::DBModelDevice()
    : DBEntity(kind) {}

DBModelDevice::DBModelDevice(QString name, QString modBusEndpoint, std::uint16_t modBusTCPPort,
                             std::uint8_t modBusTCPUnit)
    : DBEntity(kind)
    , m_deviceID(QUuid::createUuid())
    , m_name(std::move(name))
    , m_modBusEndpoint(std::move(modBusEndpoint))
    , m_modBusTCPPort(modBusTCPPort)
    , m_modBusTCPUnit(modBusTCPUnit) {}

// To-many slot 0 is requests, the only relationship of a Device, and the list comes back
// unordered.
QList<DBModelRequest*> DBModelDevice::requests() const {
    return castList<DBModelRequest>(toMany(0));
}

} // namespace DBSchemaV1

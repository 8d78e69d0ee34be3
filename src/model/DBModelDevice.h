#pragma once

#include "model/DBEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

class DBModelRequest;

// One Modbus TCP server.
class DBModelDevice : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::device;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char requests[] = "requests";
        static constexpr char deviceID[] = "deviceID";
        static constexpr char name[] = "name";
        static constexpr char modBusEndpoint[] = "modBusEndpoint";
        static constexpr char modBusTCPPort[] = "modBusTCPPort";
        static constexpr char modBusTCPUnit[] = "modBusTCPUnit";
        static constexpr const char* all[] = {requests,       deviceID,      name,
                                              modBusEndpoint, modBusTCPPort, modBusTCPUnit};
    };

    DBModelDevice(QString name, QString modBusEndpoint, std::uint16_t modBusTCPPort,
                  std::uint8_t modBusTCPUnit);

    QUuid deviceID() const { return m_deviceID; }
    void setDeviceID(QUuid v) { write(m_deviceID, v, Property::deviceID); }
    // The Requests bound to this Device (unordered); deleting the Device deletes them.
    QList<DBModelRequest*> requests() const;
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), Property::name); }
    QString modBusEndpoint() const { return m_modBusEndpoint; }
    void setModBusEndpoint(QString v) {
        write(m_modBusEndpoint, std::move(v), Property::modBusEndpoint);
    }
    std::uint16_t modBusTCPPort() const { return m_modBusTCPPort; }
    void setModBusTCPPort(std::uint16_t v) { write(m_modBusTCPPort, v, Property::modBusTCPPort); }
    std::uint8_t modBusTCPUnit() const { return m_modBusTCPUnit; }
    void setModBusTCPUnit(std::uint8_t v) { write(m_modBusTCPUnit, v, Property::modBusTCPUnit); }

private:
    friend struct ::DBStoreMapping;
    DBModelDevice();

    QUuid m_deviceID;
    QString m_name;
    QString m_modBusEndpoint;
    std::uint16_t m_modBusTCPPort = 0;
    std::uint8_t m_modBusTCPUnit = 0;
};

} // namespace DBSchemaV1

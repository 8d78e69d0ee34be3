/*
 * Declares the single settings entity: fourteen properties, each a private field with a creation
 * value, a getter returning it, and a setter that hands the new value and that property's Property
 * name to the base class's write. The names are also gathered in Property::all, and the store
 * mapping is a friend so it can reach the fields directly.
 */
#pragma once

#include "model/DBEntity.h"

#include <QString>
#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

// The single settings row.
class DBModelApp : public DBEntity {
public:
    // Identifies this entity to the base class and the store mapping; the constructor passes it to
    // DBEntity.
    static constexpr DBEntityKind kind = DBEntityKind::app;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char appSettingsID[] = "appSettingsID";
        static constexpr char waitOnModbusDeviceBusy[] = "waitOnModbusDeviceBusy";
        static constexpr char logging[] = "logging";
        static constexpr char logname[] = "logname";
        static constexpr char logLevel[] = "logLevel";
        static constexpr char logMaxFileSize[] = "logMaxFileSize";
        static constexpr char logRotationCount[] = "logRotationCount";
        static constexpr char logURL[] = "logURL";
        static constexpr char sqlDBPath[] = "sqlDBPath";
        static constexpr char sqlLiteCmd[] = "sqlLiteCmd";
        static constexpr char firstLaunch[] = "firstLaunch";
        static constexpr char serverEnabled[] = "serverEnabled";
        static constexpr char serverEndpoint[] = "serverEndpoint";
        static constexpr char serverUDPPort[] = "serverUDPPort";
        // Holds each of the fourteen names above once, in declaration order.
        static constexpr const char* all[] = {
            appSettingsID,  waitOnModbusDeviceBusy, logging,        logname,      logLevel,
            logMaxFileSize, logRotationCount,       logURL,         sqlDBPath,    sqlLiteCmd,
            firstLaunch,    serverEnabled,          serverEndpoint, serverUDPPort};
    };

    // Every property at its creation value, with a new appSettingsID.
    DBModelApp();

    QUuid appSettingsID() const { return m_appSettingsID; }
    // Replaces the identifier made in the constructor. Like every setter here, the name passed to
    // write must be this property's own, since that name identifies which property changed.
    void setAppSettingsID(QUuid v) { write(m_appSettingsID, v, Property::appSettingsID); }
    bool waitOnModbusDeviceBusy() const { return m_waitOnModbusDeviceBusy; }
    void setWaitOnModbusDeviceBusy(bool v) {
        write(m_waitOnModbusDeviceBusy, v, Property::waitOnModbusDeviceBusy);
    }
    bool logging() const { return m_logging; }
    void setLogging(bool v) { write(m_logging, v, Property::logging); }
    QString logname() const { return m_logname; }
    void setLogname(QString v) { write(m_logname, std::move(v), Property::logname); }
    QString logLevel() const { return m_logLevel; }
    void setLogLevel(QString v) { write(m_logLevel, std::move(v), Property::logLevel); }
    std::uint64_t logMaxFileSize() const { return m_logMaxFileSize; }
    void setLogMaxFileSize(std::uint64_t v) {
        write(m_logMaxFileSize, v, Property::logMaxFileSize);
    }
    std::uint64_t logRotationCount() const { return m_logRotationCount; }
    void setLogRotationCount(std::uint64_t v) {
        write(m_logRotationCount, v, Property::logRotationCount);
    }
    QString logURL() const { return m_logURL; }
    void setLogURL(QString v) { write(m_logURL, std::move(v), Property::logURL); }
    QString sqlDBPath() const { return m_sqlDBPath; }
    void setSqlDBPath(QString v) { write(m_sqlDBPath, std::move(v), Property::sqlDBPath); }
    QString sqlLiteCmd() const { return m_sqlLiteCmd; }
    void setSqlLiteCmd(QString v) { write(m_sqlLiteCmd, std::move(v), Property::sqlLiteCmd); }
    bool firstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool v) { write(m_firstLaunch, v, Property::firstLaunch); }
    bool serverEnabled() const { return m_serverEnabled; }
    void setServerEnabled(bool v) { write(m_serverEnabled, v, Property::serverEnabled); }
    QString serverEndpoint() const { return m_serverEndpoint; }
    void setServerEndpoint(QString v) {
        write(m_serverEndpoint, std::move(v), Property::serverEndpoint);
    }
    std::uint16_t serverUDPPort() const { return m_serverUDPPort; }
    void setServerUDPPort(std::uint16_t v) { write(m_serverUDPPort, v, Property::serverUDPPort); }

private:
    // Lets the store mapping read and set these private fields directly.
    friend struct ::DBStoreMapping;

    // No initializer: the constructor gives each new row its own random identifier.
    QUuid m_appSettingsID;
    bool m_waitOnModbusDeviceBusy = false;
    bool m_logging = false;
    // These are the values a new row holds before any setter runs; strings without one start
    // empty.
    QString m_logname = QStringLiteral("modbusQuillon.log");
    QString m_logLevel = QStringLiteral("INFO");
    std::uint64_t m_logMaxFileSize = 4;
    std::uint64_t m_logRotationCount = 5;
    QString m_logURL;
    QString m_sqlDBPath;
    QString m_sqlLiteCmd;
    // True on creation; only a setter call turns it off.
    bool m_firstLaunch = true;
    bool m_serverEnabled = false;
    QString m_serverEndpoint = QStringLiteral("localhost");
    // Creation value of the UDP port; std::uint16_t keeps any port within 0 to 65,535.
    std::uint16_t m_serverUDPPort = 2942;
};

} // namespace DBSchemaV1

#pragma once

#include "model/DBEntity.h"

#include <QString>
#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

// The single settings row.
class DBModelApp : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::app;

    // Every property at its creation value, with a new appSettingsID.
    DBModelApp();

    QUuid appSettingsID() const { return m_appSettingsID; }
    void setAppSettingsID(QUuid v) { write(m_appSettingsID, v, "appSettingsID"); }
    bool waitOnModbusDeviceBusy() const { return m_waitOnModbusDeviceBusy; }
    void setWaitOnModbusDeviceBusy(bool v) {
        write(m_waitOnModbusDeviceBusy, v, "waitOnModbusDeviceBusy");
    }
    bool logging() const { return m_logging; }
    void setLogging(bool v) { write(m_logging, v, "logging"); }
    QString logname() const { return m_logname; }
    void setLogname(QString v) { write(m_logname, std::move(v), "logname"); }
    QString logLevel() const { return m_logLevel; }
    void setLogLevel(QString v) { write(m_logLevel, std::move(v), "logLevel"); }
    std::uint64_t logMaxFileSize() const { return m_logMaxFileSize; }
    void setLogMaxFileSize(std::uint64_t v) { write(m_logMaxFileSize, v, "logMaxFileSize"); }
    std::uint64_t logRotationCount() const { return m_logRotationCount; }
    void setLogRotationCount(std::uint64_t v) { write(m_logRotationCount, v, "logRotationCount"); }
    QString logURL() const { return m_logURL; }
    void setLogURL(QString v) { write(m_logURL, std::move(v), "logURL"); }
    QString sqlDBPath() const { return m_sqlDBPath; }
    void setSqlDBPath(QString v) { write(m_sqlDBPath, std::move(v), "sqlDBPath"); }
    QString sqlLiteCmd() const { return m_sqlLiteCmd; }
    void setSqlLiteCmd(QString v) { write(m_sqlLiteCmd, std::move(v), "sqlLiteCmd"); }
    bool firstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool v) { write(m_firstLaunch, v, "firstLaunch"); }
    bool serverEnabled() const { return m_serverEnabled; }
    void setServerEnabled(bool v) { write(m_serverEnabled, v, "serverEnabled"); }
    QString serverEndpoint() const { return m_serverEndpoint; }
    void setServerEndpoint(QString v) { write(m_serverEndpoint, std::move(v), "serverEndpoint"); }
    std::uint16_t serverUDPPort() const { return m_serverUDPPort; }
    void setServerUDPPort(std::uint16_t v) { write(m_serverUDPPort, v, "serverUDPPort"); }

private:
    friend struct ::DBStoreMapping;

    QUuid m_appSettingsID;
    bool m_waitOnModbusDeviceBusy = false;
    bool m_logging = false;
    QString m_logname = QStringLiteral("modbusQuillon.log");
    QString m_logLevel = QStringLiteral("INFO");
    std::uint64_t m_logMaxFileSize = 4;
    std::uint64_t m_logRotationCount = 5;
    QString m_logURL;
    QString m_sqlDBPath;
    QString m_sqlLiteCmd;
    bool m_firstLaunch = true;
    bool m_serverEnabled = false;
    QString m_serverEndpoint = QStringLiteral("localhost");
    std::uint16_t m_serverUDPPort = 2942;
};

} // namespace DBSchemaV1

/*
 * Forwards changes of a settings row's four logging properties to a FileLogger. The constructor
 * subscribes to the row's propertyChanged signal, and propertyChanged calls the one static apply
 * function whose property name matches. The same apply functions push the row's values without any
 * link, as applyAll does for all four.
 */
#include "settings/LogSettingsLink.h"

#include "logging/FileLogger.h"
#include "model/DBModelApp.h"

#include <QByteArrayView>

using DBSchemaV1::DBModelApp;

LogSettingsLink::LogSettingsLink(DBModelApp& row, FileLogger& logger)
    : m_row(&row)
    , m_logger(logger) {
    // The connection has no context object, so the destructor's disconnect is what stops calls
    // into this object once it is gone.
    m_connection = QObject::connect(&row, &DBEntity::propertyChanged,
                                    [this](const char* property) { propertyChanged(property); });
}

LogSettingsLink::~LogSettingsLink() {
    QObject::disconnect(m_connection);
}

void LogSettingsLink::applyAll(const DBModelApp& row, FileLogger& logger) {
    applyLogEnabled(row, logger);
    applyLogLevel(row, logger);
    applyLogMaxFileSize(row, logger);
    applyLogRotationCount(row, logger);
}

void LogSettingsLink::applyLogEnabled(const DBModelApp& row, FileLogger& logger) {
    logger.setLogEnabled(row.logging());
}

void LogSettingsLink::applyLogLevel(const DBModelApp& row, FileLogger& logger) {
    logger.setLogLevel(enumLogLevelFromRawValue(row.logLevel()).value_or(enumLogLevel::info));
}

void LogSettingsLink::applyLogMaxFileSize(const DBModelApp& row, FileLogger& logger) {
    logger.setLogMaxFileSize(row.logMaxFileSize());
}

void LogSettingsLink::applyLogRotationCount(const DBModelApp& row, FileLogger& logger) {
    logger.setLogRotationCount(row.logRotationCount());
}

void LogSettingsLink::propertyChanged(const char* property) {
    // A destroyed row leaves the QPointer null, and then nothing is applied.
    if (m_row.isNull() || property == nullptr) {
        return;
    }
    // Names are compared by text, not by pointer.
    const QByteArrayView name(property);
    if (name == DBModelApp::Property::logging) {
        applyLogEnabled(*m_row, m_logger);
    } else if (name == DBModelApp::Property::logLevel) {
        applyLogLevel(*m_row, m_logger);
    } else if (name == DBModelApp::Property::logMaxFileSize) {
        applyLogMaxFileSize(*m_row, m_logger);
    } else if (name == DBModelApp::Property::logRotationCount) {
        applyLogRotationCount(*m_row, m_logger);
    }
}

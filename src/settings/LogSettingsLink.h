// Keeps the shared file logger in step with a settings row: every change of
// the row's logging switch, level, size limit or file count reaches the
// logger the moment the row changes, whoever changed it (a settings control,
// "Defaults", another window). Each change sets only its own logger field,
// never the file name or the file location: the logger is configured once,
// at start-up.
//
//     LogSettingsLink link(*mainContextRow, FileLogger::shared());
//     mainContextRow->setLogging(true);          // the logger writes from its next line
//
// The application keeps one link on the windows' settings row for the whole
// run. A settings form that finds no stored row links its unsaved row itself.
#pragma once

#include <QMetaObject>
#include <QPointer>

class FileLogger;
namespace DBSchemaV1 {
class DBModelApp;
}

class LogSettingsLink {
public:
    LogSettingsLink(DBSchemaV1::DBModelApp& row, FileLogger& logger);
    ~LogSettingsLink();
    LogSettingsLink(const LogSettingsLink&) = delete;
    LogSettingsLink& operator=(const LogSettingsLink&) = delete;

    // Sets the logger's four fields from the row, as a form does when it
    // loads the row.
    static void applyAll(const DBSchemaV1::DBModelApp& row, FileLogger& logger);

    static void applyLogEnabled(const DBSchemaV1::DBModelApp& row, FileLogger& logger);
    // A stored text that names no level is applied as info.
    static void applyLogLevel(const DBSchemaV1::DBModelApp& row, FileLogger& logger);
    static void applyLogMaxFileSize(const DBSchemaV1::DBModelApp& row, FileLogger& logger);
    static void applyLogRotationCount(const DBSchemaV1::DBModelApp& row, FileLogger& logger);

private:
    void propertyChanged(const char* property);

    QPointer<DBSchemaV1::DBModelApp> m_row;
    FileLogger& m_logger;
    QMetaObject::Connection m_connection;
};

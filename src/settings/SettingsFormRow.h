// The settings row a settings form shows and edits: the first settings row of
// the windows' context, found when the form is made, whose changes the
// application's LogSettingsLink already passes on to the logger. When the
// store holds no row (or cannot be read: the context reports that failure to
// the log and the windows), an unsaved row with the creation values stands in; nothing of it is
// stored, but its logging fields still reach the logger through a link of the form's own.
//
// Loading applies the row's four logging fields to the logger, so a form that
// opens leaves the logger's settings equal to the row's.
#pragma once

#include "settings/LogSettingsLink.h"

#include <memory>

class DBModelContext;
class FileLogger;
namespace DBSchemaV1 {
class DBModelApp;
}

class SettingsFormRow {
public:
    SettingsFormRow(DBModelContext& context, FileLogger& logger);
    ~SettingsFormRow();
    SettingsFormRow(const SettingsFormRow&) = delete;
    SettingsFormRow& operator=(const SettingsFormRow&) = delete;

    DBSchemaV1::DBModelApp& row() const { return *m_row; }
    // False when an unsaved stand-in row is shown.
    bool isStored() const { return m_unsaved == nullptr; }

private:
    std::unique_ptr<DBSchemaV1::DBModelApp> m_unsaved;
    std::unique_ptr<LogSettingsLink> m_unsavedLink;
    DBSchemaV1::DBModelApp* m_row = nullptr;
};

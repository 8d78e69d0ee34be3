// The "Support" settings form: the log file name, the log file's path, the
// database folder and a command line that opens the database, each with a
// button that copies it to the clipboard.
#pragma once

#include "settings/SettingsFormRow.h"

#include <QWidget>

class DBModelContext;
class FileLogger;
class QVBoxLayout;

class SupportView : public QWidget {
    Q_OBJECT
public:
    SupportView(DBModelContext& context, FileLogger& logger, QWidget* parent = nullptr);
    ~SupportView() override;

    DBSchemaV1::DBModelApp& appSettingsRow() const { return m_formRow.row(); }

    // Clears the clipboard, then puts `text` on it as plain text (an empty
    // text as an empty string).
    static void copyToPasteboard(const QString& text);

private:
    using Field = QString (DBSchemaV1::DBModelApp::*)() const;

    // A row that shows `property` (read by `field`) and follows its changes.
    void addInfoRow(QVBoxLayout* stack, const QString& label, const char* property, Field field,
                    const QString& copyName, const QString& copyHint);

    SettingsFormRow m_formRow;
};

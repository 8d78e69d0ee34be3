// The "General" settings form: whether executions wait for a busy Device, and
// the logging switch, level, size limit and file count, with "Defaults".
//
// The controls write the windows' settings row in place (automatic saving
// stores it) and show whatever the row holds, also after a change made
// elsewhere. The logger follows the row through the application's
// LogSettingsLink, not through these controls.
#pragma once

#include "settings/SettingsFormRow.h"

#include <QWidget>

class DBModelContext;
class FileLogger;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class ValueStepper;

class GeneralView : public QWidget {
    Q_OBJECT
public:
    GeneralView(DBModelContext& context, FileLogger& logger, QWidget* parent = nullptr);
    ~GeneralView() override;

    DBSchemaV1::DBModelApp& appSettingsRow() const { return m_formRow.row(); }

    // Writes "Reset to defaults" under the logging settings that hold now,
    // then gives the row the creation values of its logging settings and
    // log file name. The busy-device switch and the support texts stay.
    void resetToDefaults();

private:
    FileLogger& m_logger;
    SettingsFormRow m_formRow;
    QCheckBox* m_waitOnBusy = nullptr;
    QCheckBox* m_logging = nullptr;
    QComboBox* m_logLevel = nullptr;
    QLabel* m_maxFileSizeLabel = nullptr;
    ValueStepper* m_maxFileSize = nullptr;
    QLabel* m_rotationCountLabel = nullptr;
    ValueStepper* m_rotationCount = nullptr;
    QPushButton* m_defaults = nullptr;
};

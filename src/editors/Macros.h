// The Macro manager: the Macros by name, the selected one's form, add and delete.
// Deleting a Macro deletes what hangs on it: its steps and panel items.
#pragma once

#include "editors/RecordManagerWindow.h"
#include "logging/FileLogger.h"

namespace DBSchemaV1 {
class DBModelMacro;
}

class Macros : public RecordManagerWindow {
    Q_OBJECT
public:
    static inline const QString sceneTitle = QStringLiteral("Macro manager");

    explicit Macros(DBModelContext& context, FileLogger& logger = FileLogger::shared(),
                    QWidget* parent = nullptr);

    DBSchemaV1::DBModelMacro* selectedMacro() const;

    void addMacro();
    void deleteMacro();

protected:
    void addRecord() override { addMacro(); }
    void deleteSelectedRecord() override { deleteMacro(); }
};

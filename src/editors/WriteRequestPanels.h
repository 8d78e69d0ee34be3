// The Panel manager: the Panels by name, the selected one's form, add and delete.
// Deleting a Panel deletes what hangs on it: its items.
#pragma once

#include "editors/RecordManagerWindow.h"
#include "logging/FileLogger.h"

namespace DBSchemaV1 {
class DBModelPanel;
}

class WriteRequestPanels : public RecordManagerWindow {
    Q_OBJECT
public:
    static inline const QString sceneTitle = QStringLiteral("Panel manager");

    explicit WriteRequestPanels(DBModelContext& context, FileLogger& logger = FileLogger::shared(),
                                QWidget* parent = nullptr);

    DBSchemaV1::DBModelPanel* selectedPanel() const;

    void addPanel();
    void deletePanel();

protected:
    void addRecord() override { addPanel(); }
    void deleteSelectedRecord() override { deletePanel(); }
};

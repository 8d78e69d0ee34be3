// The Modbus Request manager: the Requests by name, the selected one's form, add and delete.
// Deleting a Request deletes what hangs on it: its Macro steps and panel items.
#pragma once

#include "editors/RecordManagerWindow.h"
#include "logging/FileLogger.h"

namespace DBSchemaV1 {
class DBModelRequest;
}

class Requests : public RecordManagerWindow {
    Q_OBJECT
public:
    static inline const QString sceneTitle = QStringLiteral("Modbus Request manager");

    explicit Requests(DBModelContext& context, FileLogger& logger = FileLogger::shared(),
                      QWidget* parent = nullptr);

    DBSchemaV1::DBModelRequest* selectedRequest() const;

    void addRequest();
    void deleteRequest();

protected:
    void addRecord() override { addRequest(); }
    void deleteSelectedRecord() override { deleteRequest(); }
};

// The Modbus device manager: the Devices by name, the selected one's form,
// add and delete. A Device that a Request uses cannot be deleted: the delete
// button follows every change of a Request's Device, and the delete itself
// checks again.
#pragma once

#include "editors/RecordManagerWindow.h"
#include "logging/FileLogger.h"

#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelDevice;
}

class Devices : public RecordManagerWindow {
    Q_OBJECT
public:
    static inline const QString sceneTitle = QStringLiteral("Modbus device manager");

    explicit Devices(DBModelContext& context, FileLogger& logger = FileLogger::shared(),
                     QWidget* parent = nullptr);
    ~Devices() override;

    DBSchemaV1::DBModelDevice* selectedDevice() const;

    void addDevice();
    // Deletes the selected Device unless a Request uses it.
    void deleteDevice();
    // True while a Request of the context (unsaved ones included) or a stored one
    // that cannot be read refers to the Device, and when that cannot be counted.
    bool deviceIsReferenced(const DBSchemaV1::DBModelDevice& device);

protected:
    void addRecord() override { addDevice(); }
    void deleteSelectedRecord() override { deleteDevice(); }

private:
    void updateDeleteButton();

    // Every Request with the identity of its Device: what the guard reads.
    std::unique_ptr<DBQueryModel> m_requests;
};

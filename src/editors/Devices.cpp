#include "editors/Devices.h"

#include "editors/Device.h"
#include "editors/NameOrder.h"
#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelRequest.h"

#include <cstring>

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelRequest;

Devices::Devices(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : RecordManagerWindow(
          context, logger,
          {.heading = QStringLiteral("Devices"),
           .hint = QStringLiteral("Select an Modbus device from the List on the left"),
           .navigationTitle = QStringLiteral("Device"),
           .sceneTitle = sceneTitle},
          {.addLabel = QStringLiteral("Add Modbus device"),
           .deleteLabel = QStringLiteral("Delete Modbus device"),
           .logComponent = QStringLiteral("DevicesView"),
           .log = RecordKeeper::LogTexts::of(QStringLiteral("Device"), QStringLiteral("device"))},
          NameOrder::liveList<DBModelDevice>(context), parent) {
    setRecordForm<DBModelDevice>([](DBModelDevice& device) { return new Device(device); });

    // The guard follows the selection and every Request that could change its answer.
    connect(this, &ManagerWindow::selectionChanged, this, &Devices::updateDeleteButton);
    const auto followsRequests = [this](DBEntity* object) {
        if (object->entityKind() == DBEntityKind::request) {
            updateDeleteButton();
        }
    };
    connect(&context, &DBModelContext::objectInserted, this, followsRequests);
    connect(&context, &DBModelContext::objectDeleted, this, followsRequests);
    connect(&context, &DBModelContext::objectChanged, this,
            [this](DBEntity* object, const char* property) {
                const bool requestDevice = object->entityKind() == DBEntityKind::request &&
                                           property != nullptr &&
                                           std::strcmp(property, "device") == 0;
                const bool deviceID = object->entityKind() == DBEntityKind::device &&
                                      property != nullptr && std::strcmp(property, "deviceID") == 0;
                if (requestDevice || deviceID) {
                    updateDeleteButton();
                }
            });
    connect(&context, &DBModelContext::storeChanged, this, &Devices::updateDeleteButton);
}

DBModelDevice* Devices::selectedDevice() const {
    return static_cast<DBModelDevice*>(selection());
}

bool Devices::deviceIsReferenced(const QUuid& deviceID) {
    DBFetchDescriptor<DBModelRequest> users;
    users.predicate = [&deviceID](const DBModelRequest& request) {
        const DBModelDevice* device = request.device();
        return device != nullptr && device->deviceID() == deviceID;
    };
    const auto count = context().fetchCount(users);
    return !count || count.value() > 0;
}

void Devices::updateDeleteButton() {
    const DBModelDevice* device = selectedDevice();
    setDeleteEnabled(device != nullptr && !deviceIsReferenced(device->deviceID()));
}

void Devices::addDevice() {
    addNew(std::make_unique<DBModelDevice>(QStringLiteral("New Device"),
                                           QStringLiteral("192.168.1.200"), 502, 1),
           &DBModelDevice::deviceID);
}

void Devices::deleteDevice() {
    // A Request may have been given this Device since the button was enabled.
    const DBModelDevice* device = selectedDevice();
    if (device != nullptr && !deviceIsReferenced(device->deviceID())) {
        deleteSelected(&DBModelDevice::deviceID);
    }
}

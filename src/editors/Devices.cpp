/*
 * Builds the device manager on the generic record window, giving it the name-ordered live list,
 * one Device form per selected record and its log texts. It also keeps a query of every Request
 * resolved to its Device's identity. The delete button is recomputed on each selection change, and
 * at once on each change to that query. deviceIsReferenced counts matching Requests and then
 * unreadable stored links, and a count that fails also counts as a reference.
 */
#include "editors/Devices.h"

#include "editors/Device.h"
#include "editors/NameOrder.h"
#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "widgets/StoreFollower.h"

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
          NameOrder::liveList<DBModelDevice>(context), parent)
    , m_requests(DBQueryModel::create<DBModelRequest>(
          context, {}, {},
          {dbPath(DBModelRequest::Property::device, DBModelDevice::Property::deviceID)})) {
    setRecordForm<DBModelDevice>([](DBModelDevice& device) { return new Device(device); });

    // The guard follows the selection and every Request that could change its answer.
    connect(this, &ManagerWindow::selectionChanged, this, &Devices::updateDeleteButton);
    // The button is right the moment a Request changes, not a turn later.
    (new StoreFollower(
         this, [this] { updateDeleteButton(); }, StoreFollower::Timing::now))
        ->follow(*m_requests);
}

Devices::~Devices() = default;

// Unchecked cast: the window's selection is taken to be a Device or null.
DBModelDevice* Devices::selectedDevice() const {
    return static_cast<DBModelDevice*>(selection());
}

bool Devices::deviceIsReferenced(const DBModelDevice& device) {
    const QUuid deviceID = device.deviceID();
    DBFetchDescriptor<DBModelRequest> users;
    // Matches by identity, not by pointer; a Request without a Device never matches.
    users.predicate = [&deviceID](const DBModelRequest& request) {
        const DBModelDevice* used = request.device();
        return used != nullptr && used->deviceID() == deviceID;
    };
    const auto count = context().fetchCount(users);
    // An empty result means the count failed; it is taken as a reference, so the delete stays off.
    if (!count || count.value() > 0) {
        return true;
    }
    // A stored Request that cannot be read is listed nowhere, but deleting its
    // Device would delete it too.
    const auto hidden = context().countUnreadableLinksTo(device, DBModelRequest::kind,
                                                         DBModelRequest::Property::device);
    // The same rule applies: a failed count or any unreadable link blocks the delete.
    return !hidden || hidden.value() > 0;
}

void Devices::updateDeleteButton() {
    const DBModelDevice* device = selectedDevice();
    setDeleteEnabled(device != nullptr && !deviceIsReferenced(*device));
}

void Devices::addDevice() {
    // The new Device starts with a placeholder name and host, port 502 (the same as
    // Device::defaultPort) and unit 1; addNew also gets the deviceID accessor.
    addNew(std::make_unique<DBModelDevice>(QStringLiteral("New Device"),
                                           QStringLiteral("192.168.1.200"), 502, 1),
           &DBModelDevice::deviceID);
}

void Devices::deleteDevice() {
    // A Request may have been given this Device since the button was enabled.
    DBModelDevice* device = selectedDevice();
    // Does nothing when nothing is selected or the Device is now referenced; no message is shown
    // from here.
    if (device != nullptr && !deviceIsReferenced(*device)) {
        deleteRecord(device, &DBModelDevice::deviceID);
    }
}

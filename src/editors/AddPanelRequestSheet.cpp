#include "editors/AddPanelRequestSheet.h"

#include "editors/NameColumn.h"
#include "editors/PanelSheetRow.h"
#include "editors/WriteFunction.h"
#include "model/DBModelDevice.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "model/MemberOrder.h"

#include <algorithm>

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;
using DBSchemaV1::DBModelRequest;

namespace {

bool isOnPanel(const DBModelPanel& panel, const DBModelRequest& request) {
    const auto items = panel.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const DBModelPanelItem* item) { return item->request() == &request; });
}

} // namespace

AddPanelRequestSheet::AddPanelRequestSheet(DBModelContext& context, DBModelPanel& panel,
                                           QWidget* parent)
    : AddMemberSheet(context, {.heading = tr("Add Requests"), .minimumSize = QSize(450, 350)},
                     placeholderText(tr("There are no available Requests to add.")), parent)
    , m_panel(panel)
    , m_requests(byName<DBModelRequest>(context)) {
    refresh();
}

AddPanelRequestSheet::~AddPanelRequestSheet() = default;

QList<DBModelRequest*> AddPanelRequestSheet::availableRequests() const {
    QList<DBModelRequest*> available;
    const auto requests = m_requests->entities();
    for (DBEntity* entity : requests) {
        auto* request = static_cast<DBModelRequest*>(entity);
        if (request->enabled() && hasWriteFunction(*request) && !isOnPanel(m_panel, *request)) {
            available.append(request);
        }
    }
    return available;
}

void AddPanelRequestSheet::addRequest(DBModelRequest& request) {
    // An item saved without its panel, or for a record deleted meanwhile,
    // would make every later save of the context fail. A second click before
    // the row has gone adds nothing twice.
    if (m_panel.isDeleted() || request.isDeleted() || isOnPanel(m_panel, request)) {
        return;
    }
    context().create<DBModelPanelItem>(&m_panel, &request, nullptr,
                                       MemberOrder::countOf(m_panel.items()));
}

QList<DBEntity*> AddPanelRequestSheet::offeredRecords() const {
    const auto available = availableRequests();
    return {available.cbegin(), available.cend()};
}

RecordRow* AddPanelRequestSheet::makeRow(DBEntity& record) {
    auto& request = static_cast<DBModelRequest&>(record);
    auto* row =
        new PanelSheetRow(record, tr("Add Request to Panel"), [&request](NameColumn& names) {
            const auto* device = request.device();
            names.setName(request.name());
            names.setCaption(device != nullptr ? device->name() : tr("No Device assigned"));
        });
    connect(row, &PanelSheetRow::addRequested, this, [this, &request] { addRequest(request); });
    return row;
}

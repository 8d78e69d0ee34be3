#include "editors/AddPanelRequestSheet.h"

#include "editors/NameColumn.h"
#include "editors/PanelMembership.h"
#include "editors/PanelSheetRow.h"
#include "editors/WriteFunction.h"
#include "model/DBModelDevice.h"
#include "model/DBModelPanel.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelRequest;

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
    return kept<DBModelRequest>(*m_requests, [this](const DBModelRequest& request) {
        return request.enabled() && hasWriteFunction(request) &&
               !PanelMembership::contains(m_panel, request);
    });
}

void AddPanelRequestSheet::addRequest(DBModelRequest& request) {
    PanelMembership::append(context(), m_panel, &request, nullptr);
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

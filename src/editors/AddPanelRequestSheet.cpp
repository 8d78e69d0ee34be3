/*
 * Offers a panel the enabled Write Requests it does not run yet, as items; the Request filter and
 * live list come from AddRequestSheet, and this class supplies the panel test, the add and the
 * row.
 */
#include "editors/AddPanelRequestSheet.h"

#include "editors/NameColumn.h"
#include "editors/PanelMembership.h"
#include "editors/PanelSheetRow.h"
#include "model/DBModelDevice.h"
#include "model/DBModelPanel.h"
#include "model/DBModelRequest.h"

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelRequest;

AddPanelRequestSheet::AddPanelRequestSheet(DBModelContext& context, DBModelPanel& panel,
                                           QWidget* parent)
    : AddRequestSheet(context, {.heading = tr("Add Requests"), .minimumSize = QSize(450, 350)},
                      placeholderText(tr("There are no available Requests to add.")), parent)
    , m_panel(panel) {
    refresh();
}

std::function<bool(const DBModelRequest&)> AddPanelRequestSheet::runsRequest() const {
    return [this](const DBModelRequest& request) {
        // Asked once for each Request; PanelMembership decides from the panel's items.
        return PanelMembership::contains(m_panel, request);
    };
}

void AddPanelRequestSheet::addRequest(DBModelRequest& request) {
    PanelMembership::append(context(), m_panel, &request, nullptr);
}

RecordRow* AddPanelRequestSheet::makeRow(DBEntity& record) {
    auto& request = static_cast<DBModelRequest&>(record);
    auto* row =
        new PanelSheetRow(record, tr("Add Request to Panel"), [&request](NameColumn& names) {
            const auto* device = request.device();
            names.setName(request.name());
            // A Request with no Device gets a caption saying so instead of a blank one.
            names.setCaption(device != nullptr ? device->name() : tr("No Device assigned"));
        });
    // A click appends an item; the refresh that follows the change drops the Request from the
    // list, because the panel now runs it.
    connect(row, &PanelSheetRow::addRequested, this, [this, &request] { addRequest(request); });
    return row;
}

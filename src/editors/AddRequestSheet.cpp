/*
 * One Request-adding sheet serves either a Macro or a panel: forMacro and forPanel fill a
 * Membership with the test for Requests already run, the add action and the row maker. On each
 * refresh, availableRequests asks runsRequest for a fresh test and keeps, from the live by-name
 * query, the enabled Write Requests that test rejects. makeRow builds a row whose click comes back
 * through addRequest to the Membership's add.
 */
#include "editors/AddRequestSheet.h"

#include "editors/MacroSheetRow.h"
#include "editors/NameColumn.h"
#include "editors/PanelMembership.h"
#include "editors/PanelSheetRow.h"
#include "model/DBModelDevice.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanel.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "model/MemberOrder.h"
#include "widgets/ContentUnavailableView.h"

#include <QSet>

#include <cstdint>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelRequest;

namespace {

// Step Request IDs; steps with no Request are skipped.
QSet<QUuid> requestsOf(const DBModelMacro& macro) {
    QSet<QUuid> used;
    const auto steps = macro.macrosRequests();
    for (const DBModelMacroRequest* step : steps) {
        if (const DBModelRequest* request = step->request()) {
            used.insert(request->requestID());
        }
    }
    return used;
}

// Appends a step for `request` after the last step, with no delay; nothing
// when the Request is a step already.
void addStep(DBModelContext& context, DBModelMacro& macro, DBModelRequest& request) {
    // A step saved without its Macro or Request would make every later save
    // of the context fail: a record deleted meanwhile takes no new step.
    if (macro.isDeleted() || request.isDeleted() ||
        requestsOf(macro).contains(request.requestID())) {
        // A Request that is a step already is refused too, so a second click before the list
        // refreshes adds nothing.
        return;
    }
    // The sequence after the largest existing one puts the new step last; the 0 given to create is
    // the step's delay.
    const std::int64_t sequence = MemberOrder::afterLargest(macro.macrosRequests());
    context.create<DBModelMacroRequest>(&macro, &request, 0, sequence);
}

RecordRow* macroRow(AddRequestSheet& sheet, DBModelRequest& request) {
    auto* row = new MacroSheetRow(request);
    // With the sheet as the context object, the connection goes away when the sheet does.
    QObject::connect(row, &MacroSheetRow::addRequested, &sheet,
                     [&sheet](DBModelRequest* added) { sheet.addRequest(*added); });
    return row;
}

RecordRow* panelRow(AddRequestSheet& sheet, DBModelRequest& request) {
    auto* row = new PanelSheetRow(
        request, AddRequestSheet::tr("Add Request to Panel"), [&request](NameColumn& names) {
            const auto* device = request.device();
            names.setName(request.name());
            // The caption names the Request's Device, or says that there is none.
            names.setCaption(device != nullptr ? device->name()
                                               : AddRequestSheet::tr("No Device assigned"));
        });
    QObject::connect(row, &PanelSheetRow::addRequested, &sheet,
                     [&sheet, &request] { sheet.addRequest(request); });
    return row;
}

} // namespace

AddRequestSheet* AddRequestSheet::forMacro(DBModelContext& context, DBModelMacro& macro,
                                           QWidget* parent) {
    // The Macro and context are held by reference in the Membership's functions, so both must
    // outlive the sheet.
    return new AddRequestSheet(
        context,
        {.heading = tr("Select a Request to add to this Macro."),
         .minimumSize = QSize(420, 350),
         .doneIsDefault = true},
        new ContentUnavailableView(
            QStringLiteral("list.bullet"), tr("No Available Requests"),
            tr("All existing Requests have already been added to this Macro.")),
        {.runsRequest =
             [&macro] {
                 // Gathered once for each list worked out, so each Request then costs a set lookup
                 // instead of a walk over the steps.
                 return RequestTest([used = requestsOf(macro)](const DBModelRequest& request) {
                     return used.contains(request.requestID());
                 });
             },
         .add = [&context, &macro](DBModelRequest& request) { addStep(context, macro, request); },
         .row = macroRow},
        parent);
}

AddRequestSheet* AddRequestSheet::forPanel(DBModelContext& context, DBModelPanel& panel,
                                           QWidget* parent) {
    return new AddRequestSheet(context,
                               {.heading = tr("Add Requests"), .minimumSize = QSize(450, 350)},
                               placeholderText(tr("There are no available Requests to add.")),
                               {.runsRequest =
                                    [&panel] {
                                        // Nothing is gathered first here: each Request is checked
                                        // against the panel's items by PanelMembership.
                                        return RequestTest([&panel](const DBModelRequest& request) {
                                            return PanelMembership::contains(panel, request);
                                        });
                                    },
                                .add =
                                    [&context, &panel](DBModelRequest& request) {
                                        // A Request and no Macro: the new item runs the Request.
                                        PanelMembership::append(context, panel, &request, nullptr);
                                    },
                                .row = panelRow},
                               parent);
}

AddRequestSheet::AddRequestSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                                 Membership membership, QWidget* parent)
    : AddMemberSheet(context, look, placeholder, parent)
    , m_membership(std::move(membership))
    , m_requests(byName<DBModelRequest>(context)) {
    // Refreshed here, once the Membership and the query exist; inside the base constructor this
    // class's offeredRecords is not yet in place.
    refresh();
}

AddRequestSheet::~AddRequestSheet() = default;

QList<DBModelRequest*> AddRequestSheet::availableRequests() const {
    // One test for the whole list, so the Macro's set of step Requests is built once, not once for
    // each Request.
    const RequestTest runs = m_membership.runsRequest();
    return kept<DBModelRequest>(*m_requests, [&runs](const DBModelRequest& request) {
        return request.enabled() && request.hasWriteFunction() && !runs(request);
    });
}

void AddRequestSheet::addRequest(DBModelRequest& request) {
    // No check here: for a Macro, addStep refuses deleted records and duplicates; for a panel,
    // PanelMembership::append decides.
    m_membership.add(request);
}

QList<DBEntity*> AddRequestSheet::offeredRecords() const {
    const auto available = availableRequests();
    return {available.cbegin(), available.cend()};
}

RecordRow* AddRequestSheet::makeRow(DBEntity& record) {
    // The cast holds because offeredRecords lists only records from the Request query.
    return m_membership.row(*this, static_cast<DBModelRequest&>(record));
}

/*
 * Offers the Requests that are not yet steps of one Macro, and turns a row's click into a new
 * step. runsRequest gathers the Macro's step Request IDs once for each list, addRequest checks
 * them again before creating a step, and each row's addRequested signal leads back to addRequest.
 */
#include "editors/AddMacroRequestSheet.h"

#include "editors/MacroSheetRow.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelRequest.h"
#include "model/MemberOrder.h"
#include "widgets/ContentUnavailableView.h"

#include <QSet>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelRequest;

namespace {

// The IDs of the Requests the Macro's steps run; a step whose request() is null adds nothing.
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

} // namespace

AddMacroRequestSheet::AddMacroRequestSheet(DBModelContext& context, DBModelMacro& macro,
                                           QWidget* parent)
    : AddRequestSheet(context,
                      {.heading = tr("Select a Request to add to this Macro."),
                       .minimumSize = QSize(420, 350),
                       .doneIsDefault = true},
                      new ContentUnavailableView(
                          QStringLiteral("list.bullet"), tr("No Available Requests"),
                          tr("All existing Requests have already been added to this Macro.")),
                      parent)
    , m_macro(macro) {
    refresh();
}

std::function<bool(const DBModelRequest&)> AddMacroRequestSheet::runsRequest() const {
    // The set is gathered once, when the test is made, so testing each offered Request is a lookup
    // rather than a walk over the steps.
    return [used = requestsOf(m_macro)](const DBModelRequest& request) {
        return used.contains(request.requestID());
    };
}

void AddMacroRequestSheet::addRequest(DBModelRequest& request) {
    // A step saved without its Macro or Request would make every later save
    // of the context fail: a record deleted meanwhile takes no new step.
    if (m_macro.isDeleted() || request.isDeleted() ||
        requestsOf(m_macro).contains(request.requestID())) {
        return;
    }
    // The sequence places the step after the last one; the 0 passed to create is its delay, none.
    const std::int64_t sequence = MemberOrder::afterLargest(m_macro.macrosRequests());
    context().create<DBModelMacroRequest>(&m_macro, &request, 0, sequence);
}

RecordRow* AddMacroRequestSheet::makeRow(DBEntity& record) {
    auto* row = new MacroSheetRow(static_cast<DBModelRequest&>(record));
    // The row hands back the Request it shows, and adding goes through addRequest so the deletion
    // and duplicate checks apply.
    connect(row, &MacroSheetRow::addRequested, this,
            [this](DBModelRequest* request) { addRequest(*request); });
    return row;
}

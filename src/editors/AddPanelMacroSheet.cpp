/*
 * Offers a panel the Macros it may take as items. A live, by-name query of all Macros is filtered
 * again on each refresh by availableMacros, offeredRecords hands that list to the base sheet, and
 * each row's add button appends an item through PanelMembership.
 */
#include "editors/AddPanelMacroSheet.h"

#include "editors/NameColumn.h"
#include "editors/PanelMembership.h"
#include "editors/PanelSheetRow.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanel.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"

#include <algorithm>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelPanel;

namespace {

// Every step runs a Write Request (true for a Macro without steps). Whether
// those Requests are enabled is the Macro's own check when it runs.
bool writesOnly(const DBModelMacro& macro) {
    const auto steps = macro.macrosRequests();
    // all_of over no steps is true, so a Macro with no steps passes, while a step with no Request
    // fails the Macro.
    return std::all_of(steps.cbegin(), steps.cend(), [](const DBModelMacroRequest* step) {
        return step->request() != nullptr && step->request()->hasWriteFunction();
    });
}

} // namespace

AddPanelMacroSheet::AddPanelMacroSheet(DBModelContext& context, DBModelPanel& panel,
                                       QWidget* parent)
    : AddMemberSheet(context, {.heading = tr("Add Macros"), .minimumSize = QSize(450, 350)},
                     placeholderText(tr("There are no available Macros to add.")), parent)
    , m_panel(panel)
    , m_macros(byName<DBModelMacro>(context)) {
    refresh();
}

AddPanelMacroSheet::~AddPanelMacroSheet() = default;

QList<DBModelMacro*> AddPanelMacroSheet::availableMacros() const {
    return kept<DBModelMacro>(*m_macros, [this](const DBModelMacro& macro) {
        // The Macro must be enabled, have only Write steps and not be on the panel yet; failing
        // any one of these keeps it off the list.
        return macro.enabled() && writesOnly(macro) && !PanelMembership::contains(m_panel, macro);
    });
}

void AddPanelMacroSheet::addMacro(DBModelMacro& macro) {
    // No Request and the Macro: the new item runs the Macro.
    PanelMembership::append(context(), m_panel, nullptr, &macro);
}

QList<DBEntity*> AddPanelMacroSheet::offeredRecords() const {
    const auto available = availableMacros();
    // Widens the Macro pointers to DBEntity pointers for the base list, keeping the query's name
    // order.
    return {available.cbegin(), available.cend()};
}

RecordRow* AddPanelMacroSheet::makeRow(DBEntity& record) {
    auto& macro = static_cast<DBModelMacro&>(record);
    auto* row = new PanelSheetRow(record, tr("Add Macro to Panel"),
                                  [&macro](NameColumn& names) { names.setName(macro.name()); });
    connect(row, &PanelSheetRow::addRequested, this, [this, &macro] { addMacro(macro); });
    return row;
}

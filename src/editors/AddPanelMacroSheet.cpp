#include "editors/AddPanelMacroSheet.h"

#include "editors/NameColumn.h"
#include "editors/PanelSheetRow.h"
#include "editors/WriteFunction.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBQueryModel.h"
#include "model/MemberOrder.h"

#include <algorithm>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;

namespace {

bool isOnPanel(const DBModelPanel& panel, const DBModelMacro& macro) {
    const auto items = panel.items();
    return std::any_of(items.cbegin(), items.cend(),
                       [&](const DBModelPanelItem* item) { return item->macro() == &macro; });
}

bool writesOnly(const DBModelMacro& macro) {
    const auto steps = macro.macrosRequests();
    return std::all_of(steps.cbegin(), steps.cend(), [](const DBModelMacroRequest* step) {
        return step->request() != nullptr && hasWriteFunction(*step->request());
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
    QList<DBModelMacro*> available;
    const auto macros = m_macros->entities();
    for (DBEntity* entity : macros) {
        auto* macro = static_cast<DBModelMacro*>(entity);
        if (macro->enabled() && writesOnly(*macro) && !isOnPanel(m_panel, *macro)) {
            available.append(macro);
        }
    }
    return available;
}

void AddPanelMacroSheet::addMacro(DBModelMacro& macro) {
    // As for a Request: never an item without its panel or Macro, never twice.
    if (m_panel.isDeleted() || macro.isDeleted() || isOnPanel(m_panel, macro)) {
        return;
    }
    context().create<DBModelPanelItem>(&m_panel, nullptr, &macro,
                                       MemberOrder::countOf(m_panel.items()));
}

QList<DBEntity*> AddPanelMacroSheet::offeredRecords() const {
    const auto available = availableMacros();
    return {available.cbegin(), available.cend()};
}

RecordRow* AddPanelMacroSheet::makeRow(DBEntity& record) {
    auto& macro = static_cast<DBModelMacro&>(record);
    auto* row = new PanelSheetRow(record, tr("Add Macro to Panel"),
                                  [&macro](NameColumn& names) { names.setName(macro.name()); });
    connect(row, &PanelSheetRow::addRequested, this, [this, &macro] { addMacro(macro); });
    return row;
}

/*
 * Answers whether a Request or Macro already runs from a panel, and appends a new panel item for
 * one. Both contains overloads scan the panel's items with std::any_of and compare the item's
 * request or macro pointer with the record's address, so membership goes by identity, not by name.
 * append checks the panel first, then each record that is not null, and only then creates the item
 * through the context.
 */
#include "editors/PanelMembership.h"

#include "model/DBModelContext.h"
#include "model/DBModelMacro.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"
#include "model/MemberOrder.h"

#include <algorithm>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;
using DBSchemaV1::DBModelRequest;

namespace {

template <class Runs> bool anyItem(const DBModelPanel& panel, Runs runs) {
    // Kept in a local so that cbegin and cend come from the same container.
    const auto items = panel.items();
    return std::any_of(items.cbegin(), items.cend(), runs);
}

} // namespace

bool PanelMembership::contains(const DBModelPanel& panel, const DBModelRequest& request) {
    return anyItem(panel,
                   [&](const DBModelPanelItem* item) { return item->request() == &request; });
}

bool PanelMembership::contains(const DBModelPanel& panel, const DBModelMacro& macro) {
    return anyItem(panel, [&](const DBModelPanelItem* item) { return item->macro() == &macro; });
}

void PanelMembership::append(DBModelContext& context, DBModelPanel& panel, DBModelRequest* request,
                             DBModelMacro* macro) {
    if (panel.isDeleted()) {
        return;
    }
    // A null request skips this check, and the same holds for a null macro below. With both null,
    // nothing here stops an item being created that has neither record.
    if (request != nullptr && (request->isDeleted() || contains(panel, *request))) {
        return;
    }
    if (macro != nullptr && (macro->isDeleted() || contains(panel, *macro))) {
        return;
    }
    // The panel is passed as the item's owner, and the sequence places the new item after the
    // existing ones.
    context.create<DBModelPanelItem>(&panel, request, macro, MemberOrder::countOf(panel.items()));
}

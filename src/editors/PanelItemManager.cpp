/*
 * Specialises the member list for a panel's items. Rows are PanelItemRows whose drops and remove
 * buttons route back here, and two header buttons open the add sheets for a Write Request or a
 * Macro. Every operation reads the panel's items afresh and sorts them through MemberOrder, so
 * drags, keyboard moves and removals all work on one ordering. Moves end in moveItem, which passes
 * the result to showMove, so a successful move shows at once.
 */
#include "editors/PanelItemManager.h"

#include "editors/AddPanelMacroSheet.h"
#include "editors/AddRequestSheet.h"
#include "editors/PanelItemRow.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/MemberOrder.h"

#include <QPushButton>

#include <functional>

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;

PanelItemManager::PanelItemManager(DBModelContext& context, DBModelPanel& panel, QWidget* parent)
    : MemberListView(
          context, tr("Panel Items"),
          tr("No Write Requests or Macros have been added to this Panel."),
          [this](DBEntity& member) {
              // Rows are built only for listedMembers, which are all panel items, so this downcast
              // holds.
              auto& item = static_cast<DBModelPanelItem&>(member);
              auto* row = new PanelItemRow(
                  item, [this, &item](const QStringList& texts, QPointF point, QSizeF size) {
                      return handleDrop(texts, point, size, item);
                  });
              connect(row, &PanelItemRow::removeRequested, this,
                      [this](DBModelPanelItem* i) { removeItem(*i); });
              return row;
          },
          parent)
    , m_panel(panel)
    , m_addRequest(addHeaderButton(tr("Add Write Request")))
    , m_addMacro(addHeaderButton(tr("Add Macro"))) {
    connect(m_addRequest, &QPushButton::clicked, this, &PanelItemManager::showAddRequest);
    connect(m_addMacro, &QPushButton::clicked, this, &PanelItemManager::showAddMacro);
    // Fills the list now, rather than waiting for the follower's next event-loop turn.
    refresh();
}

QList<DBModelPanelItem*> PanelItemManager::sortedItems() const {
    return MemberOrder::sorted(m_panel.items());
}

void PanelItemManager::removeItem(DBModelPanelItem& item) {
    // MemberOrder receives the current sorted list together with the item being removed.
    MemberOrder::remove(context(), sortedItems(), &item);
}

bool PanelItemManager::handleDrop(const QStringList& texts, QPointF point, QSizeF rowSize,
                                  const DBModelPanelItem& target) {
    return MemberOrder::drop(texts, point, rowSize, target.panelItemID(),
                             std::bind_front(&PanelItemManager::moveItem, this));
}

bool PanelItemManager::moveItem(const QString& draggedText, const QUuid& targetID, bool dropBelow) {
    return showMove(MemberOrder::move(sortedItems(), &DBModelPanelItem::panelItemID, draggedText,
                                      targetID, dropBelow));
}

void PanelItemManager::showAddRequest() {
    // One sheet at a time: a click while either sheet is visible does nothing.
    if (sheet() == nullptr) {
        openSheet(AddRequestSheet::forPanel(context(), m_panel, this));
    }
}

void PanelItemManager::showAddMacro() {
    if (sheet() == nullptr) {
        openSheet(new AddPanelMacroSheet(context(), m_panel, this));
    }
}

bool PanelItemManager::isShowingAddRequest() const {
    return addRequestSheet() != nullptr;
}

bool PanelItemManager::isShowingAddMacro() const {
    return addMacroSheet() != nullptr;
}

AddRequestSheet* PanelItemManager::addRequestSheet() const {
    // qobject_cast tells the two sheet kinds apart. It answers nullptr when the sheet shown is the
    // other kind or no sheet is shown.
    return qobject_cast<AddRequestSheet*>(sheet());
}

AddPanelMacroSheet* PanelItemManager::addMacroSheet() const {
    return qobject_cast<AddPanelMacroSheet*>(sheet());
}

PanelItemRow* PanelItemManager::rowOf(const DBModelPanelItem* item) const {
    // The static_cast relies on the row factory above building only PanelItemRows.
    return static_cast<PanelItemRow*>(MemberListView::rowOf(item));
}

QList<DBEntity*> PanelItemManager::listedMembers() const {
    const auto items = sortedItems();
    // Converts the typed list into the base-pointer list that MemberListView expects.
    return {items.cbegin(), items.cend()};
}

bool PanelItemManager::moveMember(DBEntity& member, bool up) {
    // A keyboard move reuses moveItem, so like a drag it ends in showMove.
    return MemberOrder::moveOnePlace(sortedItems(), &DBModelPanelItem::panelItemID,
                                     static_cast<DBModelPanelItem&>(member).panelItemID(), up,
                                     std::bind_front(&PanelItemManager::moveItem, this));
}

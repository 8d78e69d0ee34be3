/*
 * Lists one Macro's steps through MemberListView, supplying one MacroStepRow per step. Removals
 * and moves go through MemberOrder, always working on the steps freshly sorted by sortedRequests.
 * Drops and one-place moves both end in moveRequest, which hands the outcome to showMove. The add
 * button opens the add-request sheet only when no sheet is open.
 */
#include "editors/MacroRequestManager.h"

#include "editors/AddRequestSheet.h"
#include "editors/MacroStepRow.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/MemberOrder.h"

#include <QPushButton>

#include <functional>

using DBSchemaV1::DBModelMacro;
using DBSchemaV1::DBModelMacroRequest;

MacroRequestManager::MacroRequestManager(DBModelContext& context, DBModelMacro& macro,
                                         QWidget* parent)
    : MemberListView(
          context, tr("Associated Requests"), tr("No Requests have been added to this Macro."),
          [this](DBEntity& member) {
              // The cast holds because listedMembers supplies only this Macro's
              // DBModelMacroRequest steps.
              auto& step = static_cast<DBModelMacroRequest&>(member);
              auto* row = new MacroStepRow(
                  step, [this, &step](const QStringList& texts, QPointF point, QSizeF size) {
                      return handleDrop(texts, point, size, step);
                  });
              // The row only asks to be removed, and the manager does the removal through
              // MemberOrder.
              connect(row, &MacroStepRow::removeRequested, this,
                      [this](DBModelMacroRequest* s) { removeRequest(*s); });
              return row;
          },
          parent)
    , m_macro(macro)
    , m_addRequest(addHeaderButton(tr("Add Request"))) {
    connect(m_addRequest, &QPushButton::clicked, this, &MacroRequestManager::showAddRequest);
    // Fills the list in the body, once m_macro is set, because listedMembers reads it.
    refresh();
}

QList<DBModelMacroRequest*> MacroRequestManager::sortedRequests() const {
    return MemberOrder::sorted(m_macro.macrosRequests());
}

void MacroRequestManager::removeRequest(DBModelMacroRequest& step) {
    MemberOrder::remove(context(), sortedRequests(), &step);
}

bool MacroRequestManager::handleDrop(const QStringList& texts, QPointF point, QSizeF rowSize,
                                     const DBModelMacroRequest& target) {
    // MemberOrder::drop gets the target step's ID and, as the move to run, moveRequest bound to
    // this manager.
    return MemberOrder::drop(texts, point, rowSize, target.macroRequestID(),
                             std::bind_front(&MacroRequestManager::moveRequest, this));
}

bool MacroRequestManager::moveRequest(const QString& draggedText, const QUuid& targetID,
                                      bool dropBelow) {
    // Steps are matched by macroRequestID in the sorted list, and MemberOrder::move's result goes
    // straight to showMove.
    return showMove(MemberOrder::move(sortedRequests(), &DBModelMacroRequest::macroRequestID,
                                      draggedText, targetID, dropBelow));
}

void MacroRequestManager::showAddRequest() {
    // A click while any sheet is open does nothing.
    if (sheet() == nullptr) {
        openSheet(AddRequestSheet::forMacro(context(), m_macro, this));
    }
}

AddRequestSheet* MacroRequestManager::addRequestSheet() const {
    return qobject_cast<AddRequestSheet*>(sheet());
}

MacroStepRow* MacroRequestManager::rowOf(const DBModelMacroRequest* step) const {
    return static_cast<MacroStepRow*>(MemberListView::rowOf(step));
}

QList<DBEntity*> MacroRequestManager::listedMembers() const {
    const auto steps = sortedRequests();
    // Copies the step pointers into a list of DBEntity pointers for the base class.
    return {steps.cbegin(), steps.cend()};
}

bool MacroRequestManager::moveMember(DBEntity& member, bool up) {
    // Moves the step one place up or down among the sorted steps, through the same moveRequest
    // used by drops.
    return MemberOrder::moveOnePlace(sortedRequests(), &DBModelMacroRequest::macroRequestID,
                                     static_cast<DBModelMacroRequest&>(member).macroRequestID(), up,
                                     std::bind_front(&MacroRequestManager::moveRequest, this));
}

#pragma once

#include "editors/MemberListView.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>

namespace DBSchemaV1 {
class DBModelPanel;
class DBModelPanelItem;
} // namespace DBSchemaV1

class AddPanelMacroSheet;
class AddRequestSheet;
class PanelItemRow;

// A panel's items in the order of the panel's buttons: reordered by
// dragging or with Alt+Up and Alt+Down, removed with a row's button, added from the sheets behind
// "Add Write Request" and "Add Macro". Removals and moves renumber as in the Macro's step list.
class PanelItemManager final : public MemberListView {
    Q_OBJECT

public:
    PanelItemManager(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                     QWidget* parent = nullptr);

    // The panel's items by ascending sequence, worked out anew on each call.
    QList<DBSchemaV1::DBModelPanelItem*> sortedItems() const;
    void removeItem(DBSchemaV1::DBModelPanelItem& item);
    bool handleDrop(const QStringList& texts, QPointF point, QSizeF rowSize,
                    const DBSchemaV1::DBModelPanelItem& target);
    // As the Macro's moveRequest, for an item: drops and Alt+Up or Alt+Down
    // in a row move through here.
    bool moveItem(const QString& draggedText, const QUuid& targetID, bool dropBelow);

    QPushButton* addRequestButton() const { return m_addRequest; }
    QPushButton* addMacroButton() const { return m_addMacro; }
    void showAddRequest();
    void showAddMacro();
    bool isShowingAddRequest() const;
    bool isShowingAddMacro() const;
    AddRequestSheet* addRequestSheet() const;
    AddPanelMacroSheet* addMacroSheet() const;
    PanelItemRow* rowOf(const DBSchemaV1::DBModelPanelItem* item) const;

protected:
    QList<DBEntity*> listedMembers() const override;
    bool moveMember(DBEntity& member, bool up) override;

private:
    DBSchemaV1::DBModelPanel& m_panel;
    QPushButton* m_addRequest;
    QPushButton* m_addMacro;
};

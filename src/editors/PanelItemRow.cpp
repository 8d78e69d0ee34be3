/*
 * Builds and refreshes the row for one panel item: a name column showing the item's Request or
 * Macro in its colour, and a remove button that emits removeRequested with the item. The row's
 * identifier text is the item's panelItemID formatted by UuidText, and drops on the child widgets
 * are passed on to the row. refresh reads the item afresh each time, so it must run again for the
 * row to show a change.
 */
#include "editors/PanelItemRow.h"

#include "editors/NameColumn.h"
#include "editors/RemoveMemberButton.h"
#include "model/DBModelMacro.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"
#include "model/UuidText.h"
#include "widgets/NamedColours.h"

#include <QHBoxLayout>
#include <QLabel>

using DBSchemaV1::DBModelPanelItem;

// The lambda holds the item by reference, so the identifier text is formatted from the item's
// current panelItemID whenever it is asked for.
PanelItemRow::PanelItemRow(DBModelPanelItem& item, DropHandler onDrop, QWidget* parent)
    : MemberRow(
          item, [&item] { return UuidText::format(item.panelItemID()); }, std::move(onDrop), parent)
    , m_names(new NameColumn(this))
    , m_remove(new RemoveMemberButton(tr("Remove item from Panel"), this)) {
    content()->addWidget(m_names, 1);
    content()->addWidget(m_remove, 0, Qt::AlignVCenter);
    passDropsToRow();
    // The item is read through item() at click time rather than captured here.
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(this->item()); });
    refresh();
}

DBModelPanelItem* PanelItemRow::item() const {
    return static_cast<DBModelPanelItem*>(record());
}

void PanelItemRow::refresh() {
    const DBModelPanelItem* i = item();
    // The Request is tested first, so an item with both a Request and a Macro shows as a Request.
    if (const auto* request = i->request()) {
        m_names->setName(request->name(), NamedColours::blue());
        m_names->setCaption(tr("Request"));
        m_names->setDisabledShown(!request->enabled());
    } else if (const auto* macro = i->macro()) {
        m_names->setName(macro->name(), NamedColours::green());
        m_names->setCaption(tr("Macro"));
        m_names->setDisabledShown(!macro->enabled());
    } else {
        m_names->setName(tr("Invalid Panel Item"), NamedColours::red());
        m_names->setCaption(QString());
        m_names->setDisabledShown(false);
    }
    // The member name is taken from the label as shown, so an item with neither record is named by
    // the translated "Invalid Panel Item" text.
    setMemberName(m_names->nameLabel()->text());
}

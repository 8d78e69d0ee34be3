/*
 * Implements a panel item's three to-one links through DBEntity's numbered slots: slot 0 holds the
 * panel, slot 1 the request and slot 2 the macro. Each getter casts its slot back to the linked
 * type. The public constructor gives the item a fresh random identifier and links all three
 * through the same slot setters.
 */
#include "model/DBModelPanelItem.h"

#include "model/DBModelMacro.h"
#include "model/DBModelPanel.h"
#include "model/DBModelRequest.h"

namespace DBSchemaV1 {

DBModelPanelItem::DBModelPanelItem()
    : DBEntity(kind) {}

DBModelPanelItem::DBModelPanelItem(DBModelPanel* panel, DBModelRequest* request,
                                   DBModelMacro* macro, std::int64_t sequence)
    : DBEntity(kind)
    , m_panelItemID(QUuid::createUuid())
    , m_sequence(sequence) {
    // The slot numbers here must match those in the getters below, or a getter would cast another
    // link's object.
    setToOne(0, panel, Property::panel);
    setToOne(1, request, Property::request);
    setToOne(2, macro, Property::macro);
}

DBModelPanel* DBModelPanelItem::panel() const {
    return static_cast<DBModelPanel*>(toOne(0));
}
void DBModelPanelItem::setPanel(DBModelPanel* v) {
    setToOne(0, v, Property::panel);
}
DBModelRequest* DBModelPanelItem::request() const {
    return static_cast<DBModelRequest*>(toOne(1));
}
void DBModelPanelItem::setRequest(DBModelRequest* v) {
    setToOne(1, v, Property::request);
}
DBModelMacro* DBModelPanelItem::macro() const {
    return static_cast<DBModelMacro*>(toOne(2));
}
void DBModelPanelItem::setMacro(DBModelMacro* v) {
    setToOne(2, v, Property::macro);
}

} // namespace DBSchemaV1

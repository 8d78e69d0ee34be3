/*
 * Builds Panel objects and reads their buttons; the public constructor draws a fresh random
 * panelID.
 */
#include "model/DBModelPanel.h"

#include "model/DBModelPanelItem.h"

namespace DBSchemaV1 {

DBModelPanel::DBModelPanel()
    : DBEntity(kind) {}

DBModelPanel::DBModelPanel(QString name, bool enabled)
    : DBEntity(kind)
    , m_panelID(QUuid::createUuid())
    , m_name(std::move(name))
    , m_enabled(enabled) {}

// To-many slot 0 is items, unordered, so readers sort by sequence.
QList<DBModelPanelItem*> DBModelPanel::items() const {
    return castList<DBModelPanelItem>(toMany(0));
}

} // namespace DBSchemaV1

/*
 * Builds Macro objects and reads their two to-many relationships. The public constructor draws a
 * fresh random macroID, while the private one leaves every field at its default.
 */
#include "model/DBModelMacro.h"

#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanelItem.h"

namespace DBSchemaV1 {

DBModelMacro::DBModelMacro()
    : DBEntity(kind) {}

DBModelMacro::DBModelMacro(QString name, QString shortName, QString descriptiveText, bool enabled)
    : DBEntity(kind)
    , m_macroID(QUuid::createUuid())
    , m_name(std::move(name))
    , m_shortName(std::move(shortName))
    , m_descriptiveText(std::move(descriptiveText))
    , m_enabled(enabled) {}

// Slot 0 is macrosRequests, and the steps come back unordered, so callers sort them by sequence.
QList<DBModelMacroRequest*> DBModelMacro::macrosRequests() const {
    return castList<DBModelMacroRequest>(toMany(0));
}

// Slot 1 is panelItems, the second to-many entry in Property::all.
QList<DBModelPanelItem*> DBModelMacro::panelItems() const {
    return castList<DBModelPanelItem>(toMany(1));
}

} // namespace DBSchemaV1

/*
 * Builds a settings row of entity kind app with a fresh random appSettingsID.
 */
#include "model/DBModelApp.h"

namespace DBSchemaV1 {

DBModelApp::DBModelApp()
    : DBEntity(kind)
    , m_appSettingsID(QUuid::createUuid()) {}

} // namespace DBSchemaV1

/*
 * Builds Macro steps and reads and sets their two links. The public constructor draws a fresh
 * random macroRequestID and records both links through setToOne, the same call the setters use.
 */
#include "model/DBModelMacroRequest.h"

#include "model/DBModelMacro.h"
#include "model/DBModelRequest.h"

namespace DBSchemaV1 {

DBModelMacroRequest::DBModelMacroRequest()
    : DBEntity(kind) {}

DBModelMacroRequest::DBModelMacroRequest(DBModelMacro* macro, DBModelRequest* request,
                                         std::int64_t delayPeriod, std::int64_t sequence)
    : DBEntity(kind)
    , m_macroRequestID(QUuid::createUuid())
    , m_delayPeriod(delayPeriod)
    , m_sequence(sequence) {
    // Slot 0 holds macro and slot 1 holds request. Both are required only when saving, where a
    // missing one keeps this step pending while other changes are stored.
    setToOne(0, macro, Property::macro);
    setToOne(1, request, Property::request);
}

// The static_cast relies on slot 0 holding a Macro, as every setToOne(0, …) call in this file
// passes one.
DBModelMacro* DBModelMacroRequest::macro() const {
    return static_cast<DBModelMacro*>(toOne(0));
}
void DBModelMacroRequest::setMacro(DBModelMacro* v) {
    setToOne(0, v, Property::macro);
}
DBModelRequest* DBModelMacroRequest::request() const {
    return static_cast<DBModelRequest*>(toOne(1));
}
void DBModelMacroRequest::setRequest(DBModelRequest* v) {
    setToOne(1, v, Property::request);
}

} // namespace DBSchemaV1

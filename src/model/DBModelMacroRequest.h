#pragma once

#include "model/DBEntity.h"

#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

class DBModelMacro;
class DBModelRequest;

// One step of a Macro. macro and request are required when saving.
class DBModelMacroRequest : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::macroRequest;

    DBModelMacroRequest(DBModelMacro* macro, DBModelRequest* request, std::int64_t delayPeriod,
                        std::int64_t sequence);

    QUuid macroRequestID() const { return m_macroRequestID; }
    void setMacroRequestID(QUuid v) { write(m_macroRequestID, v, "macroRequestID"); }
    DBModelMacro* macro() const;
    void setMacro(DBModelMacro* v);
    DBModelRequest* request() const;
    void setRequest(DBModelRequest* v);
    // Milliseconds to wait after the step.
    std::int64_t delayPeriod() const { return m_delayPeriod; }
    void setDelayPeriod(std::int64_t v) { write(m_delayPeriod, v, "delayPeriod"); }
    std::int64_t sequence() const { return m_sequence; }
    void setSequence(std::int64_t v) { write(m_sequence, v, "sequence"); }

private:
    friend struct ::DBStoreMapping;
    DBModelMacroRequest();

    QUuid m_macroRequestID;
    std::int64_t m_delayPeriod = 0;
    std::int64_t m_sequence = 0;
};

} // namespace DBSchemaV1

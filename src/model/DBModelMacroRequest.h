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

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char macro[] = "macro";
        static constexpr char request[] = "request";
        static constexpr char macroRequestID[] = "macroRequestID";
        static constexpr char delayPeriod[] = "delayPeriod";
        static constexpr char sequence[] = "sequence";
        static constexpr const char* all[] = {macro, request, macroRequestID, delayPeriod,
                                              sequence};
    };

    DBModelMacroRequest(DBModelMacro* macro, DBModelRequest* request, std::int64_t delayPeriod,
                        std::int64_t sequence);

    QUuid macroRequestID() const { return m_macroRequestID; }
    void setMacroRequestID(QUuid v) { write(m_macroRequestID, v, Property::macroRequestID); }
    DBModelMacro* macro() const;
    void setMacro(DBModelMacro* v);
    DBModelRequest* request() const;
    void setRequest(DBModelRequest* v);
    // Milliseconds to wait after the step.
    std::int64_t delayPeriod() const { return m_delayPeriod; }
    void setDelayPeriod(std::int64_t v) { write(m_delayPeriod, v, Property::delayPeriod); }
    std::int64_t sequence() const { return m_sequence; }
    void setSequence(std::int64_t v) { write(m_sequence, v, Property::sequence); }

private:
    friend struct ::DBStoreMapping;
    DBModelMacroRequest();

    QUuid m_macroRequestID;
    std::int64_t m_delayPeriod = 0;
    std::int64_t m_sequence = 0;
};

} // namespace DBSchemaV1

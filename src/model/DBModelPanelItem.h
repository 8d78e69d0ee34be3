#pragma once

#include "model/DBEntity.h"

#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

class DBModelMacro;
class DBModelPanel;
class DBModelRequest;

// One button of a panel: runs its request or its macro. panel is required when saving.
class DBModelPanelItem : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::panelItem;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char panel[] = "panel";
        static constexpr char request[] = "request";
        static constexpr char macro[] = "macro";
        static constexpr char panelItemID[] = "panelItemID";
        static constexpr char sequence[] = "sequence";
        static constexpr const char* all[] = {panel, request, macro, panelItemID, sequence};
    };

    DBModelPanelItem(DBModelPanel* panel, DBModelRequest* request, DBModelMacro* macro,
                     std::int64_t sequence);

    QUuid panelItemID() const { return m_panelItemID; }
    void setPanelItemID(QUuid v) { write(m_panelItemID, v, Property::panelItemID); }
    DBModelPanel* panel() const;
    void setPanel(DBModelPanel* v);
    DBModelRequest* request() const;
    void setRequest(DBModelRequest* v);
    DBModelMacro* macro() const;
    void setMacro(DBModelMacro* v);
    std::int64_t sequence() const { return m_sequence; }
    void setSequence(std::int64_t v) { write(m_sequence, v, Property::sequence); }

private:
    friend struct ::DBStoreMapping;
    DBModelPanelItem();

    QUuid m_panelItemID;
    std::int64_t m_sequence = 0;
};

} // namespace DBSchemaV1

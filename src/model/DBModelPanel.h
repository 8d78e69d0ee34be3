#pragma once

#include "model/DBEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace DBSchemaV1 {

class DBModelPanelItem;

// One Write Request Panel.
class DBModelPanel : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::panel;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char items[] = "items";
        static constexpr char panelID[] = "panelID";
        static constexpr char name[] = "name";
        static constexpr char enabled[] = "enabled";
        static constexpr const char* all[] = {items, panelID, name, enabled};
    };

    DBModelPanel(QString name, bool enabled);

    QUuid panelID() const { return m_panelID; }
    void setPanelID(QUuid v) { write(m_panelID, v, Property::panelID); }
    // The buttons, unordered: readers order them by sequence. Deleted with the Panel.
    QList<DBModelPanelItem*> items() const;
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), Property::name); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { write(m_enabled, v, Property::enabled); }

private:
    friend struct ::DBStoreMapping;
    DBModelPanel();

    QUuid m_panelID;
    QString m_name;
    bool m_enabled = false;
};

} // namespace DBSchemaV1

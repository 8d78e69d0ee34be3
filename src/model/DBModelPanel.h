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

    DBModelPanel(QString name, bool enabled);

    QUuid panelID() const { return m_panelID; }
    void setPanelID(QUuid v) { write(m_panelID, v, "panelID"); }
    // The buttons, unordered: readers order them by sequence. Deleted with the Panel.
    QList<DBModelPanelItem*> items() const;
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), "name"); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { write(m_enabled, v, "enabled"); }

private:
    friend struct ::DBStoreMapping;
    DBModelPanel();

    QUuid m_panelID;
    QString m_name;
    bool m_enabled = false;
};

} // namespace DBSchemaV1

#pragma once

#include "model/DBEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace DBSchemaV1 {

class DBModelMacroRequest;
class DBModelPanelItem;

// An ordered list of Write Requests, each step followed by a delay.
class DBModelMacro : public DBEntity {
public:
    static constexpr DBEntityKind kind = DBEntityKind::macro;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char macrosRequests[] = "macrosRequests";
        static constexpr char panelItems[] = "panelItems";
        static constexpr char macroID[] = "macroID";
        static constexpr char name[] = "name";
        static constexpr char shortName[] = "shortName";
        static constexpr char descriptiveText[] = "descriptiveText";
        static constexpr char enabled[] = "enabled";
        static constexpr const char* all[] = {macrosRequests, panelItems,      macroID, name,
                                              shortName,      descriptiveText, enabled};
    };

    DBModelMacro(QString name, QString shortName, QString descriptiveText, bool enabled);

    QUuid macroID() const { return m_macroID; }
    void setMacroID(QUuid v) { write(m_macroID, v, Property::macroID); }
    // The steps, unordered: readers order them by sequence. Deleted with the Macro.
    QList<DBModelMacroRequest*> macrosRequests() const;
    // The panel items that run this Macro. Deleted with the Macro.
    QList<DBModelPanelItem*> panelItems() const;
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), Property::name); }
    QString shortName() const { return m_shortName; }
    void setShortName(QString v) { write(m_shortName, std::move(v), Property::shortName); }
    QString descriptiveText() const { return m_descriptiveText; }
    void setDescriptiveText(QString v) {
        write(m_descriptiveText, std::move(v), Property::descriptiveText);
    }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { write(m_enabled, v, Property::enabled); }

private:
    friend struct ::DBStoreMapping;
    DBModelMacro();

    QUuid m_macroID;
    QString m_name;
    QString m_shortName;
    QString m_descriptiveText;
    bool m_enabled = false;
};

} // namespace DBSchemaV1

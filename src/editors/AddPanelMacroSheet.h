#pragma once

#include "editors/AddMemberSheet.h"

#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelMacro;
class DBModelPanel;
} // namespace DBSchemaV1

// The sheet that adds Macros to a panel as items. Only a row's
// "plus.circle" button adds; nothing answers the Return key.
class AddPanelMacroSheet final : public AddMemberSheet {
    Q_OBJECT

public:
    AddPanelMacroSheet(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                       QWidget* parent = nullptr);
    ~AddPanelMacroSheet() override;

    // The enabled Macros whose every step has a Write Request and that no
    // item of this panel runs yet, by name. A Macro without steps qualifies,
    // and so do steps with disabled Requests: the Macro's own checks refuse
    // those when its button is pressed.
    QList<DBSchemaV1::DBModelMacro*> availableMacros() const;
    // Appends an item for `macro`, numbered by the count of items.
    void addMacro(DBSchemaV1::DBModelMacro& macro);

protected:
    QList<DBEntity*> offeredRecords() const override;
    RecordRow* makeRow(DBEntity& record) override;

private:
    DBSchemaV1::DBModelPanel& m_panel;
    std::unique_ptr<DBQueryModel> m_macros;
};

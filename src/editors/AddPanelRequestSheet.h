#pragma once

#include "editors/AddMemberSheet.h"

#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelPanel;
class DBModelRequest;
} // namespace DBSchemaV1

// The sheet that adds Write Requests to a panel as items. Only a row's
// "plus.circle" button adds; nothing answers the Return key.
class AddPanelRequestSheet final : public AddMemberSheet {
    Q_OBJECT

public:
    AddPanelRequestSheet(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                         QWidget* parent = nullptr);
    ~AddPanelRequestSheet() override;

    // The enabled Requests with a "Write" Function that no item of this
    // panel runs yet, by name (a step of a Macro on the panel does not count).
    QList<DBSchemaV1::DBModelRequest*> availableRequests() const;
    // Appends an item for `request`, numbered by the count of items.
    void addRequest(DBSchemaV1::DBModelRequest& request);

protected:
    QList<DBEntity*> offeredRecords() const override;
    RecordRow* makeRow(DBEntity& record) override;

private:
    DBSchemaV1::DBModelPanel& m_panel;
    std::unique_ptr<DBQueryModel> m_requests;
};

#pragma once

#include "editors/AddRequestSheet.h"

namespace DBSchemaV1 {
class DBModelPanel;
} // namespace DBSchemaV1

// The sheet that adds Write Requests to a panel as items. Only a row's
// "plus.circle" button adds; nothing answers the Return key.
class AddPanelRequestSheet final : public AddRequestSheet {
    Q_OBJECT

public:
    AddPanelRequestSheet(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                         QWidget* parent = nullptr);

    // Appends an item for `request`, numbered by the count of items.
    void addRequest(DBSchemaV1::DBModelRequest& request);

protected:
    // A Request that an item of this panel runs (a step of a Macro on the
    // panel does not count).
    std::function<bool(const DBSchemaV1::DBModelRequest&)> runsRequest() const override;
    RecordRow* makeRow(DBEntity& record) override;

private:
    DBSchemaV1::DBModelPanel& m_panel;
};

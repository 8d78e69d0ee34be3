#pragma once

#include "editors/AddMemberSheet.h"

#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelMacro;
class DBModelRequest;
} // namespace DBSchemaV1

// The sheet that adds Write Requests to a Macro as steps. Each offered
// Request is one row that adds it when clicked; the sheet stays open, so
// several can be added before "Done" (the Return key) closes it.
class AddMacroRequestSheet final : public AddMemberSheet {
    Q_OBJECT

public:
    AddMacroRequestSheet(DBModelContext& context, DBSchemaV1::DBModelMacro& macro,
                         QWidget* parent = nullptr);
    ~AddMacroRequestSheet() override;

    // The enabled Requests with a "Write" Function that are no step of this
    // Macro yet, by name. Their Device is not looked at.
    QList<DBSchemaV1::DBModelRequest*> availableRequests() const;
    // Appends a step for `request` after the last step, with no delay;
    // nothing when the Request is a step already.
    void addRequest(DBSchemaV1::DBModelRequest& request);

protected:
    QList<DBEntity*> offeredRecords() const override;
    RecordRow* makeRow(DBEntity& record) override;

private:
    DBSchemaV1::DBModelMacro& m_macro;
    std::unique_ptr<DBQueryModel> m_requests;
};

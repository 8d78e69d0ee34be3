#pragma once

#include "editors/AddRequestSheet.h"

namespace DBSchemaV1 {
class DBModelMacro;
} // namespace DBSchemaV1

// The sheet that adds Write Requests to a Macro as steps. Each offered
// Request is one row that adds it when clicked; the sheet stays open, so
// several can be added before "Done" (the Return key) closes it.
class AddMacroRequestSheet final : public AddRequestSheet {
    Q_OBJECT

public:
    AddMacroRequestSheet(DBModelContext& context, DBSchemaV1::DBModelMacro& macro,
                         QWidget* parent = nullptr);

    // Appends a step for `request` after the last step, with no delay;
    // nothing when the Request is a step already.
    void addRequest(DBSchemaV1::DBModelRequest& request);

protected:
    // A Request that is a step of this Macro.
    std::function<bool(const DBSchemaV1::DBModelRequest&)> runsRequest() const override;
    RecordRow* makeRow(DBEntity& record) override;

private:
    DBSchemaV1::DBModelMacro& m_macro;
};

#pragma once

#include "editors/AddMemberSheet.h"

#include <functional>
#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelRequest;
} // namespace DBSchemaV1

// A sheet that adds Write Requests to a Macro or panel. It offers the
// enabled Requests with a Write Function (hasWriteFunction) that the Macro or panel does not
// run yet, by name; their Device is not looked at.
class AddRequestSheet : public AddMemberSheet {
    Q_OBJECT

public:
    ~AddRequestSheet() override;

    QList<DBSchemaV1::DBModelRequest*> availableRequests() const;

protected:
    AddRequestSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                    QWidget* parent);

    // Whether the Macro or panel runs a Request already. Asked once for each
    // list worked out, so it may gather what it needs first.
    virtual std::function<bool(const DBSchemaV1::DBModelRequest&)> runsRequest() const = 0;

private:
    QList<DBEntity*> offeredRecords() const final;

    std::unique_ptr<DBQueryModel> m_requests;
};

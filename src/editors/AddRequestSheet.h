#pragma once

#include "editors/AddMemberSheet.h"

#include <functional>
#include <memory>

class DBQueryModel;

namespace DBSchemaV1 {
class DBModelMacro;
class DBModelPanel;
class DBModelRequest;
} // namespace DBSchemaV1

// A sheet that adds Write Requests to a Macro or panel. It offers the
// enabled Requests with a Write Function (hasWriteFunction) that the Macro or panel does not
// run yet, by name; their Device is not looked at.
class AddRequestSheet final : public AddMemberSheet {
    Q_OBJECT

public:
    // The sheet that adds Requests to a Macro as steps, each after the last
    // step with no delay. Each offered Request is one row that adds it when
    // clicked; the sheet stays open, so several can be added before "Done"
    // (the Return key) closes it.
    static AddRequestSheet* forMacro(DBModelContext& context, DBSchemaV1::DBModelMacro& macro,
                                     QWidget* parent = nullptr);
    // The sheet that adds Requests to a panel as items, each numbered by the
    // count of items. A Request counts as run when an item of the panel runs
    // it (a step of a Macro on the panel does not count). Only a row's
    // "plus.circle" button adds; nothing answers the Return key.
    static AddRequestSheet* forPanel(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                                     QWidget* parent = nullptr);
    ~AddRequestSheet() override;

    QList<DBSchemaV1::DBModelRequest*> availableRequests() const;
    // Adds `request` to the Macro or panel; a Macro takes no Request twice.
    void addRequest(DBSchemaV1::DBModelRequest& request);

private:
    using RequestTest = std::function<bool(const DBSchemaV1::DBModelRequest&)>;

    // What the Macro or the panel decides.
    struct Membership {
        // Whether it runs a Request already. Asked once for each list worked
        // out, so it may gather what it needs first.
        std::function<RequestTest()> runsRequest;
        // Adds a Request to it.
        std::function<void(DBSchemaV1::DBModelRequest&)> add;
        // The row that offers `request`; adding from it calls the sheet's addRequest.
        std::function<RecordRow*(AddRequestSheet& sheet, DBSchemaV1::DBModelRequest& request)> row;
    };

    AddRequestSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                    Membership membership, QWidget* parent);

    QList<DBEntity*> offeredRecords() const override;
    RecordRow* makeRow(DBEntity& record) override;

    Membership m_membership;
    std::unique_ptr<DBQueryModel> m_requests;
};

#include "editors/AddRequestSheet.h"

#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"

using DBSchemaV1::DBModelRequest;

AddRequestSheet::AddRequestSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                                 QWidget* parent)
    : AddMemberSheet(context, look, placeholder, parent)
    , m_requests(byName<DBModelRequest>(context)) {}

AddRequestSheet::~AddRequestSheet() = default;

QList<DBModelRequest*> AddRequestSheet::availableRequests() const {
    const auto runs = runsRequest();
    return kept<DBModelRequest>(*m_requests, [&runs](const DBModelRequest& request) {
        return request.enabled() && request.hasWriteFunction() && !runs(request);
    });
}

QList<DBEntity*> AddRequestSheet::offeredRecords() const {
    const auto available = availableRequests();
    return {available.cbegin(), available.cend()};
}

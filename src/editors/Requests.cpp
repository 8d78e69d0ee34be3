/*
 * Sets up the Request manager window on the generic record manager: fixed texts, a live list of
 * Requests ordered by name, and a form factory that builds a Request editor for the selected
 * record. Add and delete forward to the base class, naming requestID as the record's key member.
 */
#include "editors/Requests.h"

#include "editors/NameOrder.h"
#include "editors/Request.h"
#include "model/DBModelContext.h"
#include "model/DBModelRequest.h"

using DBSchemaV1::DBModelRequest;

Requests::Requests(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : RecordManagerWindow(
          context, logger,
          {.heading = QStringLiteral("Requests"),
           .hint = QStringLiteral("Select a Modbus Request from the List on the left"),
           .navigationTitle = QStringLiteral("Request"),
           .sceneTitle = sceneTitle},
          {.addLabel = QStringLiteral("Add Modbus request"),
           .deleteLabel = QStringLiteral("Delete Modbus Request"),
           .logComponent = QStringLiteral("Requests"),
           .log = RecordKeeper::LogTexts::of(QStringLiteral("Request"), QStringLiteral("Request"))},
          NameOrder::liveList<DBModelRequest>(context), parent) {
    // Each selected Request gets a new Request form built for it. The lambda captures the context
    // by reference, so the context must outlive this window.
    setRecordForm<DBModelRequest>(
        [&context](DBModelRequest& request) -> QWidget* { return new Request(context, request); });
}

// Unchecked cast: the selection is assumed to be a DBModelRequest, which holds because the list
// and form are set up for DBModelRequest only.
DBModelRequest* Requests::selectedRequest() const {
    return static_cast<DBModelRequest*>(selection());
}

void Requests::addRequest() {
    // The new record is handed over as a unique_ptr, so the base class takes ownership of it.
    addNew(std::make_unique<DBModelRequest>(true, QStringLiteral("New Request"),
                                            QStringLiteral("New Request")),
           &DBModelRequest::requestID);
}

void Requests::deleteRequest() {
    deleteRecord(selectedRequest(), &DBModelRequest::requestID);
}

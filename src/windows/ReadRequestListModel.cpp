/*
 * Lists Requests for a chooser by filtering a live query of every Request, sorted by name.
 * filterAcceptsRow reads the source row's Request and keeps it only if isListed passes. Dynamic
 * filtering re-checks a row each time the query reports a change to it. requestAt maps a visible
 * row back to the query's object, and data and rowOf build on it.
 */
#include "windows/ReadRequestListModel.h"

#include "model/DBQueryModel.h"
#include "model/DBSchemaV1.h"
#include "widgets/DisplayText.h"

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelFunction;
using DBSchemaV1::DBModelRequest;

ReadRequestListModel::ReadRequestListModel(DBModelContext& context, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_requests(DBQueryModel::create<DBModelRequest>(
          context, {.sortBy = {dbSortBy(&DBModelRequest::name)}}, {},
          // What the filter and the caption read, so that their edits reach
          // the rows: the query repaints a row they change, and the filter
          // then takes the row in or out.
          {DBModelRequest::Property::name, DBModelRequest::Property::enabled,
           dbPath(DBModelRequest::Property::device, DBModelDevice::Property::name),
           dbPath(DBModelRequest::Property::function, DBModelFunction::Property::name),
           dbPath(DBModelRequest::Property::function, DBModelFunction::Property::requestType)})) {
    setSourceModel(m_requests.get());
    // Without this, the proxy would keep its first filtering, and a Request that was disabled or
    // lost its Device would stay in the list.
    setDynamicSortFilter(true);
}

ReadRequestListModel::~ReadRequestListModel() = default;

// Deleted entities can still be in the query, so they are dropped here along with disabled
// Requests and those with no Device or no read function.
bool ReadRequestListModel::isListed(const DBModelRequest& request) {
    return !request.isDeleted() && request.enabled() && request.device() != nullptr &&
           request.hasReadFunction();
}

// Both parts are always present. With both links empty the caption is "No Device — No Function".
// Otherwise each name goes through DisplayText, for example "<device name> — <function name>".
QString ReadRequestListModel::caption(const DBModelRequest& request) {
    const auto* device = request.device();
    const auto* function = request.function();
    return (device != nullptr ? DisplayText::of(device->name()) : QStringLiteral("No Device")) +
           QStringLiteral(" \u2014 ") +
           (function != nullptr ? DisplayText::of(function->name())
                                : QStringLiteral("No Function"));
}

// The list is flat, so the source parent is not used. A row whose object is not a Request is never
// shown.
bool ReadRequestListModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* request = m_requests->objectAt<DBModelRequest>(sourceRow);
    return request != nullptr && isListed(*request);
}

DBModelRequest* ReadRequestListModel::requestAt(int row) const {
    // An out-of-range row gives an invalid index, and then the result is null.
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? m_requests->objectAt<DBModelRequest>(source.row()) : nullptr;
}

// Checks the visible rows one by one in order and returns the first match.
int ReadRequestListModel::rowOf(const QUuid& requestID) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (requestAt(row)->requestID() == requestID) {
            return row;
        }
    }
    return -1;
}

QVariant ReadRequestListModel::data(const QModelIndex& index, int role) const {
    const DBModelRequest* request = index.isValid() ? requestAt(index.row()) : nullptr;
    if (request == nullptr) {
        return {};
    }
    // The name also serves as the accessible text, and the caption as the accessible description.
    // Any other role gives an empty variant.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayText::of(request->name());
    case CaptionRole:
    case Qt::AccessibleDescriptionRole:
        return caption(*request);
    case RequestIDRole:
        return request->requestID();
    default:
        return {};
    }
}

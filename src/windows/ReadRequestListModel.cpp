#include "windows/ReadRequestListModel.h"

#include "modbus/EventLoopResumer.h"
#include "model/DBModelContext.h"
#include "model/DBQueryModel.h"
#include "model/DBSchemaV1.h"

using DBSchemaV1::DBModelRequest;

ReadRequestListModel::ReadRequestListModel(DBModelContext& context, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_requests(DBQueryModel::create<DBModelRequest>(
          context, {.sortBy = {dbSortBy(&DBModelRequest::name)}})) {
    setSourceModel(m_requests.get());
    // The list keeps the query's order; this model only filters.
    setDynamicSortFilter(false);
    // Whether a Request is listed, and its caption, depend on its Device and
    // Function too, whose edits the query does not report as row changes.
    connect(&context, &DBModelContext::objectInserted, this, [this] { scheduleRefresh(); });
    connect(&context, &DBModelContext::objectDeleted, this, [this] { scheduleRefresh(); });
    connect(&context, &DBModelContext::objectChanged, this, [this] { scheduleRefresh(); });
    connect(&context, &DBModelContext::storeChanged, this, [this] { scheduleRefresh(); });
    connect(m_requests.get(), &QAbstractItemModel::dataChanged, this,
            [this] { scheduleRefresh(); });
}

ReadRequestListModel::~ReadRequestListModel() = default;

bool ReadRequestListModel::isListed(const DBModelRequest& request) {
    const auto* function = request.function();
    return !request.isDeleted() && request.enabled() && request.device() != nullptr &&
           function != nullptr && function->requestType() == QLatin1String("Read");
}

QString ReadRequestListModel::caption(const DBModelRequest& request) {
    const auto* device = request.device();
    const auto* function = request.function();
    return (device != nullptr ? device->name() : QStringLiteral("No Device")) +
           QStringLiteral(" \u2014 ") +
           (function != nullptr ? function->name() : QStringLiteral("No Function"));
}

bool ReadRequestListModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* request = m_requests->objectAt<DBModelRequest>(sourceRow);
    return request != nullptr && isListed(*request);
}

DBModelRequest* ReadRequestListModel::requestAt(int row) const {
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? m_requests->objectAt<DBModelRequest>(source.row()) : nullptr;
}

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
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return request->name();
    case CaptionRole:
    case Qt::AccessibleDescriptionRole:
        return caption(*request);
    case RequestIDRole:
        return request->requestID();
    default:
        return {};
    }
}

void ReadRequestListModel::scheduleRefresh() {
    if (m_refreshScheduled) {
        return;
    }
    m_refreshScheduled = true;
    EventLoopResumer::runSoon(this, [this] { refresh(); });
}

void ReadRequestListModel::refresh() {
    m_refreshScheduled = false;
    // Rows that stay keep their selection: the filter's update removes and
    // inserts only the rows whose listing changed.
    invalidateFilter();
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }
}

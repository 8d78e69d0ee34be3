// The Requests a results window can show, for the Read Requests chooser: of
// all Requests sorted by name (a live query), those that are enabled and have
// a Device and a Read Function (DBModelFunction::isRead).
//
// A row's display text is the Request's name; CaptionRole (and the accessible
// description, so screen readers read both lines) is the Device's name, " — "
// and the Function's name. The rows follow every edit of the context: a
// Request enabled, disabled, renamed or given another Device or Function, and
// a Device or Function renamed or retyped.
#pragma once

#include <QSortFilterProxyModel>
#include <QUuid>

#include <memory>

class DBModelContext;
class DBQueryModel;
namespace DBSchemaV1 {
class DBModelRequest;
}

class ReadRequestListModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    static constexpr int CaptionRole = Qt::UserRole + 10;
    static constexpr int RequestIDRole = Qt::UserRole + 11;

    explicit ReadRequestListModel(DBModelContext& context, QObject* parent = nullptr);
    ~ReadRequestListModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    DBSchemaV1::DBModelRequest* requestAt(int row) const;
    // The row of the listed Request with this requestID, or -1.
    int rowOf(const QUuid& requestID) const;

    static bool isListed(const DBSchemaV1::DBModelRequest& request);
    static QString caption(const DBSchemaV1::DBModelRequest& request);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::unique_ptr<DBQueryModel> m_requests;
};

// Live queries as item models: rows follow inserts, deletes and property writes
// (unsaved ones included), in sort order and through relationships.

#include "model/DBQueryModel.h"
#include "ModelTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace DBSchemaV1;

namespace {

QStringList names(const DBQueryModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out << model.data(model.index(row)).toString();
    }
    return out;
}

} // namespace

class DBQueryModelTest : public StoreFixture {};

TEST_F(DBQueryModelTest, FollowsInsertDeleteAndPropertyChangesInSortOrder) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        ctx->create<DBModelDevice>(QStringLiteral("beta"), QStringLiteral("h"), 502, 1);
        ctx->create<DBModelDevice>(QStringLiteral("delta"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto model = DBQueryModel::create<DBModelDevice>(
        ctx,
        {.predicate = [](const DBModelDevice& d) { return !d.name().startsWith(QLatin1Char('x')); },
         .sortBy = {dbSortBy(&DBModelDevice::name)}},
        [](const DBModelDevice& d) { return QVariant(d.name()); });
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("beta"), QStringLiteral("delta")}));

    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    auto* gamma = ctx.create<DBModelDevice>(QStringLiteral("gamma"), QStringLiteral("h"), 502, 1);
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("beta"), QStringLiteral("delta"),
                                          QStringLiteral("gamma")}));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 2);
    EXPECT_EQ(model->objectAt<DBModelDevice>(2), gamma);

    // A rename moves the row; a persistent index follows it.
    QPersistentModelIndex gammaIndex(model->index(2));
    gamma->setName(QStringLiteral("alpha"));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                          QStringLiteral("delta")}));
    EXPECT_EQ(gammaIndex.row(), 0);

    // A plain edit is reported as a change of that row.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    gamma->setModBusTCPPort(1502);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>().row(), 0);

    // Leaving the predicate removes the row; deleting removes it too.
    auto* delta = model->objectAt<DBModelDevice>(2);
    delta->setName(QStringLiteral("xdelta"));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    ctx.deleteObject(model->objectAt<DBModelDevice>(1));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha")}));
    EXPECT_EQ(model->data(model->index(0), DBQueryModel::ObjectRole).value<DBEntity*>(), gamma);

    // All of it unsaved so far; saving changes no row.
    EXPECT_TRUE(ctx.hasChanges());
    ASSERT_TRUE(succeeded(ctx.save()));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha")}));
}

TEST_F(DBQueryModelTest, PredicatesThroughRelationshipsFollowTheRelatedObject) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* read = ctx.create<DBModelFunction>(true, false, QStringLiteral("Read Coils"), 1,
                                             QStringLiteral("Read"), QString(), QString());
    auto* device = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    auto* request = ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R"));
    request->setFunction(read);

    // The Read Requests chooser's query: enabled, with a Device, of a "Read" Function.
    auto model = DBQueryModel::create<DBModelRequest>(
        ctx, {.predicate = [](const DBModelRequest& r) {
            return r.enabled() && r.device() != nullptr && r.function() != nullptr &&
                   r.function()->requestType() == QStringLiteral("Read");
        }});
    EXPECT_EQ(model->rowCount(), 0);
    request->setDevice(device);
    EXPECT_EQ(model->rowCount(), 1);
    read->setRequestType(QStringLiteral("Write"));
    EXPECT_EQ(model->rowCount(), 0);
    read->setRequestType(QStringLiteral("Read"));
    EXPECT_EQ(model->rowCount(), 1);
    ctx.deleteObject(device); // cascades to the Request
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(request->isDeleted());
}

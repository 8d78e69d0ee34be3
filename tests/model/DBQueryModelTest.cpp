// Live queries as item models: rows follow inserts, deletes and property writes
// (unsaved ones included), in sort order and through relationships; a query that
// declares what it reads re-evaluates only for changes it can see and repaints
// exactly the rows that show a changed object.

#include "model/DBQueryModel.h"
#include "ModelTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <random>

using namespace DBSchemaV1;

namespace {

// Collects each row's display-role value, in row order.
QStringList names(const DBQueryModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out << model.data(model.index(row)).toString();
    }
    return out;
}

// static_cast assumes every row is a Request; it is used only on Request queries.
QStringList requestNames(const QList<DBEntity*>& rows) {
    QStringList out;
    for (DBEntity* e : rows) {
        out << static_cast<DBModelRequest*>(e)->name();
    }
    return out;
}

// Every signal a model sends, with the rows its dataChanged signals cover.
struct ModelSignals {
    // Counts row inserts, removals, moves, layout changes and resets together as structural;
    // dataChanged is counted separately, along with the rows it covers.
    explicit ModelSignals(const QAbstractItemModel& model) {
        const auto count = [this] {
            ++structural;
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, count);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, count);
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, count);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, count);
        QObject::connect(&model, &QAbstractItemModel::modelReset, count);
        // The range runs from from.row() to to.row() inclusive, so one signal over rows 4 to 7
        // adds four rows but counts as a single repaint.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int row = from.row(); row <= to.row(); ++row) {
                                 repainted.insert(row);
                             }
                             ++repaints;
                         });
    }
    int total() const { return structural + repaints; }
    void clear() {
        structural = 0;
        repaints = 0;
        repainted.clear();
    }

    int structural = 0;
    int repaints = 0;
    QSet<int> repainted;
};

// Maps each object to its current row, for comparison with the repainted set.
QSet<int> rowsOf(const DBQueryModel& model, const QList<DBModelRequest*>& objects) {
    QSet<int> out;
    for (auto* object : objects) {
        out.insert(model.rowOf(object));
    }
    return out;
}

// The predicate "enabled", counting its calls.
std::function<bool(const DBModelRequest&)> enabledCounting(int& calls) {
    // The counter is captured by reference, so it must outlive the model that holds the predicate.
    return [&calls](const DBModelRequest& r) {
        ++calls;
        return r.enabled();
    };
}

// Gives an empty name when there is no Device, so sort and display never dereference null.
QString deviceName(const DBModelRequest& r) {
    return r.device() != nullptr ? r.device()->name() : QString();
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
    // Rows are the Devices whose name does not start with 'x', sorted by name, shown by name.
    auto model = DBQueryModel::create<DBModelDevice>(
        ctx,
        {.predicate = [](const DBModelDevice& d) { return !d.name().startsWith(QLatin1Char('x')); },
         .sortBy = {dbSortBy(&DBModelDevice::name)}},
        [](const DBModelDevice& d) { return QVariant(d.name()); });
    // Fatal mode aborts the test on the first inconsistency between the model's signals and its
    // contents.
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("beta"), QStringLiteral("delta")}));

    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    // "gamma" sorts after "delta", so it is inserted at row 2; rowsInserted carries (parent,
    // first, last), so at(1) is the first row, 2.
    auto* gamma = ctx.create<DBModelDevice>(QStringLiteral("gamma"), QStringLiteral("h"), 502, 1);
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("beta"), QStringLiteral("delta"),
                                          QStringLiteral("gamma")}));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 2);
    EXPECT_EQ(model->objectAt<DBModelDevice>(2), gamma);

    // A rename moves the row; a persistent index follows it.
    QPersistentModelIndex gammaIndex(model->index(2));
    // "alpha" sorts before "beta", so the row moves from 2 to 0.
    gamma->setName(QStringLiteral("alpha"));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                          QStringLiteral("delta")}));
    EXPECT_EQ(gammaIndex.row(), 0);

    // A plain edit is reported as a change of that row.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The port is not displayed or sorted on, yet dataChanged still names row 0: with no declared
    // paths, any write to a row's own object repaints it.
    gamma->setModBusTCPPort(1502);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>().row(), 0);

    // Leaving the predicate removes the row; deleting removes it too.
    auto* delta = model->objectAt<DBModelDevice>(2);
    // "xdelta" fails the predicate, so the row leaves, though the object is not deleted.
    delta->setName(QStringLiteral("xdelta"));
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    // Row 1 is beta at this point.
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
    // The Function is set before the Device, so the row stays out until setDevice below.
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
    // The write goes to the Function, not the Request, and the query still re-evaluates through
    // the relationship.
    read->setRequestType(QStringLiteral("Write"));
    EXPECT_EQ(model->rowCount(), 0);
    read->setRequestType(QStringLiteral("Read"));
    EXPECT_EQ(model->rowCount(), 1);
    ctx.deleteObject(device); // cascades to the Request
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(request->isDeleted());
}

TEST_F(DBQueryModelTest, AQueryIsNotReEvaluatedForAWriteItCannotSee) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* device = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    auto* function = ctx.create<DBModelFunction>(true, false, QStringLiteral("Read Coils"), 1,
                                                 QStringLiteral("Read"), QString(), QString());
    QList<DBModelRequest*> requests;
    for (int i = 0; i < 4; ++i) {
        auto* r =
            ctx.create<DBModelRequest>(true, QStringLiteral("S"), QStringLiteral("R%1").arg(i));
        r->setDevice(device);
        r->setFunction(function);
        requests << r;
    }
    // Predicate calls and sort comparisons are counted separately; both must stay at zero for
    // writes the query cannot see.
    int evaluated = 0;
    int compared = 0;
    auto model = DBQueryModel::create<DBModelRequest>(
        ctx,
        {.predicate = enabledCounting(evaluated),
         .sortBy = {[&compared](const DBModelRequest& a, const DBModelRequest& b) {
             ++compared;
             return QString::compare(a.name(), b.name());
         }}},
        [](const DBModelRequest& r) { return QVariant(r.name() + deviceName(r)); },
        {"name", "enabled", "device.name"});
    ModelSignals seen(*model);
    // Reset because building the model evaluates and sorts every row.
    evaluated = 0;
    compared = 0;

    const std::vector<std::pair<const char*, std::function<void()>>> unseen{
        {"register entry",
         [&] {
             requests[1]->setModBusRegisterValuesEntry(3, 7);
         }},
        {"coil list",
         [&] {
             requests[1]->setModBusCoilStates(QList<bool>(8, true));
         }},
        {"button label",
         [&] {
             requests[2]->setShortName(QStringLiteral("T"));
         }},
        {"refresh switch",
         [&] {
             requests[2]->setAutomaticRefreshEnabled(true);
         }},
        {"Device port",
         [&] {
             device->setModBusTCPPort(1502);
         }},
        {"Function name",
         [&] {
             function->setName(QStringLiteral("Read"));
         }},
        {"Function of a Request",
         [&] {
             // The Request's Function is not declared, even though the Request itself is a row.
             requests[3]->setFunction(nullptr);
         }},
        {"another entity", [&] {
             ctx.create<DBModelMacro>(QStringLiteral("M"), QString(), QString(), true);
         }}};
    for (const auto& [name, write] : unseen) {
        SCOPED_TRACE(name);
        write();
        EXPECT_EQ(evaluated, 0);
        EXPECT_EQ(compared, 0);
        EXPECT_EQ(seen.total(), 0);
    }

    // What it reads re-evaluates the written row alone.
    requests[2]->setEnabled(false);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(model->rowCount(), 3);
    evaluated = 0;
    // After the removal the rows are R0, R1, R3; "R1b" still sorts between "R0" and "R3", so it
    // stays at row 1 and only that row repaints.
    requests[1]->setName(QStringLiteral("R1b"));
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(seen.repainted, QSet<int>{1});
}

TEST_F(DBQueryModelTest, WithoutADeclarationEveryChangeCounts) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* device = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    QList<DBModelRequest*> requests;
    for (int i = 0; i < 5; ++i) {
        requests << ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R%1").arg(i));
        requests.last()->setDevice(device);
    }
    int evaluated = 0;
    auto model = DBQueryModel::create<DBModelRequest>(
        ctx, {.predicate = enabledCounting(evaluated), .sortBy = {dbSortBy(&DBModelRequest::name)}},
        [](const DBModelRequest& r) { return QVariant(r.name() + deviceName(r)); });
    ModelSignals seen(*model);

    // A write to a row's own object re-places and repaints that row alone.
    evaluated = 0;
    // Register values are not read, but with no declaration any write to a row's own object
    // re-places it: one predicate call, and only row 1 repaints.
    requests[1]->setModBusRegisterValuesEntry(3, 7);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(seen.repainted, QSet<int>{1});

    // Any other change re-runs the query and repaints every row.
    seen.clear();
    evaluated = 0;
    // A write to another object, here the Device, re-runs the whole query: 5 predicate calls and
    // every row repainted.
    device->setName(QStringLiteral("E"));
    EXPECT_EQ(evaluated, 5);
    EXPECT_EQ(seen.repainted, (QSet<int>{0, 1, 2, 3, 4}));
}

TEST_F(DBQueryModelTest, ADeviceRenameRepaintsExactlyItsRequestsAndReSortsAQuerySortedOnIt) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* alpha = ctx.create<DBModelDevice>(QStringLiteral("Alpha"), QStringLiteral("h"), 502, 1);
    auto* beta = ctx.create<DBModelDevice>(QStringLiteral("Beta"), QStringLiteral("h"), 502, 1);
    QList<DBModelRequest*> requests;
    QList<DBModelRequest*> onAlpha;
    for (int i = 0; i < 8; ++i) {
        requests << ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R%1").arg(i));
        // Even i go to Alpha and odd i to Beta, so Alpha holds R0, R2, R4, R6.
        requests.last()->setDevice(i % 2 == 0 ? alpha : beta);
        if (i % 2 == 0) {
            onAlpha << requests.last();
        }
    }
    ASSERT_TRUE(succeeded(ctx.save()));
    const auto caption = [](const DBModelRequest& r) {
        return QVariant(r.name() + QLatin1Char(' ') + deviceName(r));
    };
    auto captions = DBQueryModel::create<DBModelRequest>(
        ctx, {.sortBy = {dbSortBy(&DBModelRequest::name)}}, caption, {"name", "device.name"});
    // Sorted on the Device name first and on the Request name for ties.
    auto byDevice = DBQueryModel::create<DBModelRequest>(
        ctx,
        {.sortBy = {[](const DBModelRequest& a, const DBModelRequest& b) {
                        return QString::compare(deviceName(a), deviceName(b));
                    },
                    dbSortBy(&DBModelRequest::name)}},
        caption, {"name", "device.name"});
    QAbstractItemModelTester captionsTester(captions.get(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester byDeviceTester(byDevice.get(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    ModelSignals captionSignals(*captions);
    ModelSignals byDeviceSignals(*byDevice);
    // Row 0 of byDevice is R0, since Alpha sorts before Beta and R0 comes first among the Alpha
    // Requests.
    QPersistentModelIndex r0(byDevice->index(0));

    // In captions, the Alpha Requests are rows 0, 2, 4, 6 and only repaint. In byDevice, "Zeta"
    // now sorts after "Beta", so those four move to rows 4 to 7, and R0's index follows to row 4.
    alpha->setName(QStringLiteral("Zeta"));
    EXPECT_EQ(captionSignals.repainted, (QSet<int>{0, 2, 4, 6}));
    EXPECT_EQ(captionSignals.repainted, rowsOf(*captions, onAlpha));
    EXPECT_EQ(captionSignals.structural, 0);
    EXPECT_EQ(captions->data(captions->index(0)).toString(), QStringLiteral("R0 Zeta"));
    EXPECT_EQ(requestNames(byDevice->entities()),
              QStringList({"R1", "R3", "R5", "R7", "R0", "R2", "R4", "R6"}));
    EXPECT_EQ(byDeviceSignals.repainted, (QSet<int>{4, 5, 6, 7}));
    EXPECT_EQ(r0.row(), 4);

    // Moving one Request to the other Device moves and repaints that row alone.
    captionSignals.clear();
    byDeviceSignals.clear();
    // R7 joins the Zeta group; by name it sorts after R6, so it takes the last row and is the only
    // row repainted in either model.
    requests[7]->setDevice(alpha);
    EXPECT_EQ(captionSignals.repainted, QSet<int>{7});
    EXPECT_EQ(requestNames(byDevice->entities()),
              QStringList({"R1", "R3", "R5", "R0", "R2", "R4", "R6", "R7"}));
    EXPECT_EQ(byDeviceSignals.repainted, QSet<int>{7});
}

TEST_F(DBQueryModelTest, APathThroughAToManyRelationshipRepaintsTheOwnersThatReachTheChange) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* a = ctx.create<DBModelDevice>(QStringLiteral("A"), QStringLiteral("h"), 502, 1);
    auto* b = ctx.create<DBModelDevice>(QStringLiteral("B"), QStringLiteral("h"), 502, 1);
    auto* r1 = ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R1"));
    auto* r2 = ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R2"));
    auto* r3 = ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R3"));
    r1->setDevice(a);
    r2->setDevice(b);
    r3->setDevice(a);
    auto* p1 = ctx.create<DBModelPanel>(QStringLiteral("P1"), true);
    auto* p2 = ctx.create<DBModelPanel>(QStringLiteral("P2"), true);
    // P1 holds items for r1 and r2, P2 one for r2; r3 is on no panel yet.
    auto* p1r1 = ctx.create<DBModelPanelItem>(p1, r1, nullptr, 0);
    ctx.create<DBModelPanelItem>(p1, r2, nullptr, 1);
    ctx.create<DBModelPanelItem>(p2, r2, nullptr, 0);
    ASSERT_TRUE(succeeded(ctx.save()));

    // The Write Requests chooser's rows: the panel and the Devices of its items.
    auto panels = DBQueryModel::create<DBModelPanel>(
        ctx, {.sortBy = {dbSortBy(&DBModelPanel::name)}},
        [](const DBModelPanel& p) {
            QStringList names;
            for (const auto* item : p.items()) {
                if (item->request() != nullptr && item->request()->device() != nullptr) {
                    names << item->request()->device()->name();
                }
            }
            names.sort();
            names.removeDuplicates();
            return QVariant(p.name() + QLatin1Char(':') + names.join(QLatin1Char(',')));
        },
        {"name", "items.request.device.name"});
    ModelSignals seen(*panels);
    const auto expectRepainted = [&](const char* what, const QSet<int>& rows) {
        SCOPED_TRACE(what);
        EXPECT_EQ(seen.repainted, rows);
        EXPECT_EQ(seen.structural, 0);
        seen.clear();
    };

    // A carries r1 and r3, and only r1 is on a panel (P1), so row 0 alone repaints.
    a->setName(QStringLiteral("A2"));
    expectRepainted("rename of a Device on P1 only", {0});
    b->setName(QStringLiteral("B2"));
    expectRepainted("rename of a Device on both", {0, 1});
    // The Request name is not on any declared path, so nothing repaints.
    r3->setName(QStringLiteral("R3b"));
    expectRepainted("a property the display does not read", {});
    ctx.create<DBModelPanelItem>(p2, r3, nullptr, 1);
    expectRepainted("an item added to P2", {1});
    // r3 is now on P2 through the item added above, so moving it to B repaints P2's row.
    r3->setDevice(b);
    expectRepainted("a Request of P2 moved to another Device", {1});
    // Deleting r1 deletes its item on P1, so P1's row repaints.
    ctx.deleteObject(r1); // its panel item goes with it
    expectRepainted("a Request of P1 deleted", {0});
    // P2 has r2 and r3, both on B2; duplicates are removed, so one name is shown.
    EXPECT_EQ(names(*panels), QStringList({"P1:B2", "P2:B2"}));

    // An item moved to another panel: the panel it left is no longer known, so
    // every row repaints.
    auto* p1r2 = p1->items().first();
    p1r2->setPanel(p2);
    expectRepainted("an item moved between panels", {0, 1});
    EXPECT_EQ(names(*panels), QStringList({"P1:", "P2:B2"}));
    EXPECT_TRUE(p1r1->isDeleted());
}

// Each typo names no known path, so the declaration cannot be used and the query follows every
// change, repainting row 0 on a Device rename.
TEST_F(DBQueryModelTest, AnUnknownPathLeavesTheQueryFollowingEveryChange) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    auto* device = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    auto* request = ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R"));
    request->setDevice(device);
    for (const char* typo : {"device.nmae", "name.device", "devices"}) {
        SCOPED_TRACE(typo);
        auto model = DBQueryModel::create<DBModelRequest>(
            ctx, {}, [](const DBModelRequest& r) { return QVariant(deviceName(r)); },
            {"name", typo});
        ModelSignals seen(*model);
        device->setName(device->name() + QLatin1Char('x'));
        EXPECT_EQ(seen.repainted, QSet<int>{0});
    }
}

TEST_F(DBQueryModelTest, AQueryWithAFetchLimitLetsTheNextRowInWhenOneLeaves) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    QList<DBModelRequest*> requests;
    for (int i = 0; i < 4; ++i) {
        requests << ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R%1").arg(i));
    }
    auto firstTwo = DBQueryModel::create<DBModelRequest>(
        ctx, {.sortBy = {dbSortBy(&DBModelRequest::name)}, .fetchLimit = 2}, {}, {"name"});
    EXPECT_EQ(requestNames(firstTwo->entities()), QStringList({"R0", "R1"}));
    // R0 becomes R9 and sorts last, so R2 moves up into the second place.
    requests[0]->setName(QStringLiteral("R9"));
    EXPECT_EQ(requestNames(firstTwo->entities()), QStringList({"R1", "R2"}));
    // The new R0 sorts first and pushes R2 back out past the limit.
    ctx.create<DBModelRequest>(true, QString(), QStringLiteral("R0"));
    EXPECT_EQ(requestNames(firstTwo->entities()), QStringList({"R0", "R1"}));
}

// Random edits against declared and undeclared queries: after every edit each
// query holds exactly what a fresh fetch returns, ties in store order included.
TEST_F(DBQueryModelTest, LiveRowsAlwaysEqualAFreshFetch) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    // A fixed seed makes every run take the same 400 edits, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Picks an element uniformly; the list must not be empty.
    const auto pick = [&random](auto& list) {
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random));
    };
    const QStringList names{"a", "b", "c", "d"};
    QList<DBModelDevice*> devices;
    for (const QString& name : names) {
        devices << ctx.create<DBModelDevice>(name, QStringLiteral("h"), 502, 1);
    }
    QList<DBModelRequest*> requests;
    for (int i = 0; i < 30; ++i) {
        // Every third Request starts disabled and every fifth has no Device, so the predicate
        // starts out mixed.
        requests << ctx.create<DBModelRequest>(i % 3 != 0, QString(), pick(names));
        requests.last()->setDevice(i % 5 == 0 ? nullptr : pick(devices));
    }
    ASSERT_TRUE(succeeded(ctx.save()));

    const DBFetchDescriptor<DBModelRequest> readable{
        .predicate = [](const DBModelRequest& r) { return r.enabled() && r.device() != nullptr; },
        .sortBy = {[](const DBModelRequest& a, const DBModelRequest& b) {
                       return QString::compare(deviceName(a), deviceName(b));
                   },
                   dbSortBy(&DBModelRequest::name)}};
    const DBFetchDescriptor<DBModelRequest> byName{.sortBy = {dbSortBy(&DBModelRequest::name)}};
    struct Query {
        const char* name;
        DBFetchDescriptor<DBModelRequest> descriptor;
        std::unique_ptr<DBQueryModel> model;
    };
    std::vector<Query> queries;
    queries.push_back({"declared", readable,
                       DBQueryModel::create<DBModelRequest>(ctx, readable, {},
                                                            {"name", "enabled", "device.name"})});
    // The same descriptor without declared paths, so both ways of following changes must agree
    // with one fetch.
    queries.push_back(
        {"undeclared", readable, DBQueryModel::create<DBModelRequest>(ctx, readable)});
    queries.push_back(
        {"by name", byName, DBQueryModel::create<DBModelRequest>(ctx, byName, {}, {"name"})});
    // An empty descriptor: no predicate and no sort, so rows must match the store order of a fresh
    // fetch.
    queries.push_back(
        {"unsorted", {}, DBQueryModel::create<DBModelRequest>(ctx, {}, {}, {"name"})});
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const Query& q : queries) {
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            q.model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    for (int step = 0; step < 400; ++step) {
        auto* request = pick(requests);
        // Eight outcomes: cases 0 and 1 share the rename, making it twice as likely as any other
        // edit.
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
        case 1:
            request->setName(pick(names));
            break;
        case 2:
            request->setEnabled(!request->enabled());
            break;
        case 3:
            // Every fourth step clears the Device, so Requests keep leaving and rejoining the
            // readable query.
            request->setDevice(step % 4 == 0 ? nullptr : pick(devices));
            break;
        case 4:
            pick(devices)->setName(pick(names));
            break;
        case 5:
            requests << ctx.create<DBModelRequest>(true, QString(), pick(names));
            requests.last()->setDevice(pick(devices));
            break;
        case 6:
            // Deletes only while more than 10 Requests remain, so pick() always has something to
            // choose.
            if (requests.size() > 10) {
                ctx.deleteObject(request);
                // The deleted Request leaves the list, so later steps never pick it.
                requests.removeOne(request);
            }
            break;
        case 7:
            ASSERT_TRUE(succeeded(ctx.save()));
            break;
        }
        for (const Query& q : queries) {
            SCOPED_TRACE(testing::Message() << q.name << " after step " << step);
            // A fresh fetch with the same descriptor; the live rows must equal it exactly, order
            // included.
            const auto fetched = ctx.fetch<DBModelRequest>(q.descriptor);
            ASSERT_TRUE(succeeded(fetched));
            const QList<DBEntity*> expected(fetched.value().cbegin(), fetched.value().cend());
            ASSERT_EQ(q.model->entities(), expected);
        }
    }
}

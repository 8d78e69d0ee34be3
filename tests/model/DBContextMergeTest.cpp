// What one context saves reaches the other contexts of the container: the engine
// keeps its settings row from a context of its own while the settings window edits
// the row through the windows' context.

#include "ModelTestSupport.h"
#include "model/DBQueryModel.h"

using namespace DBSchemaV1;

class DBContextMergeTest : public StoreFixture {};

TEST_F(DBContextMergeTest, SavedEditsAndDeletesReachUnchangedObjectsOfOtherContexts) {
    auto container = open(60000);
    {
        auto seeding = container->makeContext();
        seeding->create<DBModelApp>();
        auto* d = seeding->create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
        seeding->create<DBModelRequest>(true, QString(), QStringLiteral("R"))->setDevice(d);
        ASSERT_TRUE(succeeded(seeding->save()));
    }
    auto engine = container->makeContext();
    DBModelApp* engineRow = engine->fetch<DBModelApp>({.fetchLimit = 1}).value().first();
    DBModelRequest* engineRequest = engine->fetch<DBModelRequest>().value().first();
    auto engineDevices = DBQueryModel::create<DBModelDevice>(*engine);
    EXPECT_EQ(engineDevices->rowCount(), 1);

    DBModelContext& windows = container->mainContext();
    DBModelApp* windowsRow = windows.fetch<DBModelApp>().value().first();
    QList<QByteArray> seen;
    QObject::connect(engineRow, &DBEntity::propertyChanged,
                     [&seen](const char* property) { seen.append(property); });
    windowsRow->setWaitOnModbusDeviceBusy(true);
    EXPECT_FALSE(engineRow->waitOnModbusDeviceBusy()); // not saved yet
    ASSERT_TRUE(succeeded(windows.save()));
    EXPECT_TRUE(engineRow->waitOnModbusDeviceBusy());
    EXPECT_EQ(seen, QList<QByteArray>{"waitOnModbusDeviceBusy"});
    EXPECT_FALSE(engineRow->hasChanges());

    // A new Device saved elsewhere shows in this context's live query.
    windows.create<DBModelDevice>(QStringLiteral("D2"), QStringLiteral("h"), 502, 1);
    ASSERT_TRUE(succeeded(windows.save()));
    EXPECT_EQ(engineDevices->rowCount(), 2);

    // Deleting the Device elsewhere deletes its Request here too.
    auto* windowsDevice = windows
                              .fetch<DBModelDevice>({.predicate =
                                                         [](const DBModelDevice& d) {
                                                             return d.name() == QStringLiteral("D");
                                                         }})
                              .value()
                              .first();
    windows.deleteObject(windowsDevice);
    ASSERT_TRUE(succeeded(windows.save()));
    EXPECT_TRUE(engineRequest->isDeleted());
    EXPECT_EQ(engine->fetchCount<DBModelRequest>().value(), 0);
    EXPECT_EQ(engineDevices->rowCount(), 1);

    // An object with unsaved edits of its own keeps them.
    engineRow->setLogLevel(QStringLiteral("DEBUG"));
    windowsRow->setLogLevel(QStringLiteral("ERROR"));
    ASSERT_TRUE(succeeded(windows.save()));
    EXPECT_EQ(engineRow->logLevel(), QStringLiteral("DEBUG"));
}

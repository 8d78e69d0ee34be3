// Writing the value a property already holds is no change: nothing is told and the
// object stays saved (a form loading its values, "Defaults" pressed at the defaults).

#include "ModelTestSupport.h"

#include <QSignalSpy>

#include <functional>

using namespace DBSchemaV1;

// Adds nothing to StoreFixture; the tests use its open() to get a container on the fixture's
// store.
class DBEntityEqualWriteTest : public StoreFixture {};

TEST_F(DBEntityEqualWriteTest, AWriteOfTheHeldValueNotifiesNothingAndLeavesTheObjectSaved) {
    auto container = open();
    {
        // The objects are made and saved in an inner scope so that this context is gone before the
        // fresh context below fetches them back from the store.
        auto ctx = container->makeContext();
        auto* device =
            ctx->create<DBModelDevice>(QStringLiteral("PLC"), QStringLiteral("h"), 502, 1);
        auto* request =
            ctx->create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R1"));
        request->setDevice(device);
        // Index 7 gets 0x1234 and index 9 gets true; the register and coil cases below write
        // exactly these values again.
        request->setModBusRegisterValuesEntry(7, 0x1234);
        request->setModBusCoilStatesEntry(9, true);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // A fresh context: the Request's Device is a stored reference not yet followed.
    auto ctx = container->makeContext();
    // first() relies on exactly one Request and one Device having been saved above.
    auto* request = ctx->fetch<DBModelRequest>().value().first();
    auto* device = ctx->fetch<DBModelDevice>().value().first();

    // Each case gives a name for SCOPED_TRACE, the object whose hasChanges() is checked after the
    // write, and the write itself.
    struct Case {
        const char* name;
        DBEntity* object;
        std::function<void()> write;
    };
    // The list is built from iterators, so it holds its own storage with equal elements; "list,
    // equal copy" then compares by value, not by shared data.
    const QList<quint16> registersCopy(request->modBusRegisterValues().cbegin(),
                                       request->modBusRegisterValues().cend());
    const std::vector<Case> cases{
        {"text", device,
         [&] {
             device->setName(QStringLiteral("PLC"));
         }},
        {"integer", device,
         [&] {
             device->setModBusTCPPort(502);
         }},
        {"bool", request,
         [&] {
             request->setEnabled(true);
         }},
        {"UUID", request,
         [&] {
             request->setRequestID(request->requestID());
         }},
        {"to-one not yet followed", request,
         [&] {
             // This case must run before "to-one followed": that case calls request->device(),
             // which follows the stored reference, so after it the reference would no longer be
             // unfollowed.
             request->setDevice(device);
         }},
        {"to-one followed", request,
         [&] {
             request->setDevice(request->device());
         }},
        {"to-one absent", request,
         [&] {
             // The Request was saved without a Function, so null is the value it already holds.
             request->setFunction(nullptr);
         }},
        {"list, same data", request,
         [&] {
             request->setModBusRegisterValues(request->modBusRegisterValues());
         }},
        {"list, equal copy", request,
         [&] {
             request->setModBusRegisterValues(registersCopy);
         }},
        {"register entry", request,
         [&] {
             request->setModBusRegisterValuesEntry(7, 0x1234);
         }},
        {"coil entry", request,
         [&] {
             request->setModBusCoilStatesEntry(9, true);
         }},
    };
    // Precondition: fetching alone leaves the context unchanged, so any change seen in the loop
    // comes from a write.
    ASSERT_FALSE(ctx->hasChanges());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spies are made inside the loop, so each case starts from zero and counts only its
        // own write.
        QSignalSpy told(c.object, &DBEntity::propertyChanged);
        QSignalSpy contextTold(ctx.get(), &DBModelContext::objectChanged);
        c.write();
        EXPECT_EQ(told.count(), 0);
        EXPECT_EQ(contextTold.count(), 0);
        EXPECT_FALSE(c.object->hasChanges());
        EXPECT_FALSE(ctx->hasChanges());
    }

    // The same fixture sees a write that changes something.
    QSignalSpy told(request, &DBEntity::propertyChanged);
    // 0x1234 becomes 0x1235, a real change, which shows that the spy and hasChanges() do notice a
    // write in this same setup.
    request->setModBusRegisterValuesEntry(7, 0x1235);
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(request->hasChanges());
}

TEST_F(DBEntityEqualWriteTest, AnEqualEntryWriteKeepsTheSharedCreationList) {
    // The Request is built without a context.
    DBModelRequest request(true, {}, {});
    // After equal writes at index 100, both lists must still share data with the class's default
    // lists, as the isSharedWith checks below expect; a write that copied the list would break
    // this even though the values are equal.
    request.setModBusRegisterValuesEntry(100, 0);
    request.setModBusCoilStatesEntry(100, false);
    EXPECT_TRUE(
        request.modBusRegisterValues().isSharedWith(DBModelRequest::defaultRegisterValues()));
    EXPECT_TRUE(request.modBusCoilStates().isSharedWith(DBModelRequest::defaultCoilStates()));
}

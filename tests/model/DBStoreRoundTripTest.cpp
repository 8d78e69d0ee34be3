// Every property of every entity survives a save and a reopening in a new
// container, at the edges of its type; stored lists of the wrong length and stored
// integers out of range are read safely.

#include "ModelTestSupport.h"
#include "model/DBListCodec.h"
#include "model/DBStoreProblems.h"

#include <QSignalSpy>

#include <limits>

using namespace DBSchemaV1;

namespace {

// Packs characters that break careless quoting into one value: both kinds of quote, a percent
// sign, a semicolon, the SQL comment marker and a character outside the Basic Multilingual Plane,
// which a QString holds as a surrogate pair. Reading it back unchanged shows that values are
// bound, not pasted into SQL.
const QString awkward = QStringLiteral("It's \"quoted\" 100% 'sure'; DROP TABLE x; -- \U0001F600");

} // namespace

class DBStoreRoundTripTest : public StoreFixture {};

TEST_F(DBStoreRoundTripTest, EveryPropertyReadsBackAsSaved) {
    // The identifiers are declared outside the block so they outlive the first container and can
    // be compared with what the second one reads.
    QUuid appID, deviceID, functionID, macroID, requestID, stepID, panelID, itemID;
    {
        // This container and its context are destroyed when the block closes, so every value
        // checked below comes from the file and not from objects still in memory.
        auto container = open();
        auto ctx = container->makeContext();
        auto* app = ctx->create<DBModelApp>();
        app->setWaitOnModbusDeviceBusy(true);
        app->setLogging(true);
        app->setLogname(awkward);
        app->setLogLevel(QStringLiteral("debug"));
        // The largest unsigned 64-bit value and, below, one just past the signed 64-bit maximum.
        // SQLite stores only signed 64-bit integers, so these show that the top half of the
        // unsigned range survives the trip.
        app->setLogMaxFileSize(std::numeric_limits<std::uint64_t>::max());
        app->setLogRotationCount((std::uint64_t{1} << 63) + 5);
        app->setLogURL(QStringLiteral("/a/b c/%d.log"));
        app->setSqlDBPath(QStringLiteral("/x/\u00E9"));
        app->setSqlLiteCmd(QStringLiteral("sqlite3 \"/x/y\""));
        app->setFirstLaunch(false);
        app->setServerEnabled(true);
        app->setServerEndpoint(QString());
        app->setServerUDPPort(65535);
        appID = app->appSettingsID();

        // An IPv6 link-local address with a zone suffix, so the endpoint holds a percent sign and
        // colons.
        auto* device =
            ctx->create<DBModelDevice>(awkward, QStringLiteral("fe80::1%eth0"), 65535, 255);
        deviceID = device->deviceID();
        auto* function = ctx->create<DBModelFunction>(false, true, awkward, 255,
                                                      QStringLiteral("Read"), awkward, awkward);
        functionID = function->functionID();
        auto* macro =
            ctx->create<DBModelMacro>(awkward, QStringLiteral("\U0001F680"), awkward, true);
        macroID = macro->macroID();
        auto* request = ctx->create<DBModelRequest>(true, awkward, awkward);
        request->setDevice(device);
        request->setFunction(function);
        request->setAutomaticRefreshEnabled(true);
        // The most negative 64-bit value; the interval is not checked for sign, so it must come
        // back exactly.
        request->setReadRefreshIntervalSeconds(std::numeric_limits<std::int64_t>::min());
        request->setModBusAddress(65535);
        request->setModBusCoilState(true);
        request->setModBusRegisterAddress(65534);
        request->setModBusRegisterValue(65535);
        request->setModBusStartAddress(1);
        request->setModBusCoilQuantity(65535);
        // Sets the first and last of the 65536 entries, the two edges of the coil list, and leaves
        // all the others false.
        request->setModBusCoilStatesEntry(0, true);
        request->setModBusCoilStatesEntry(65535, true);
        request->setModBusRegisterStartAddress(65535);
        // The quantity is 0 while register entries are set below, so the list is stored on its own
        // and not cut to the quantity.
        request->setModBusRegisterQuantity(0);
        request->setModBusRegisterValuesEntry(0, 0xBEEF);
        request->setModBusRegisterValuesEntry(65535, 65535);
        request->setModBusMEIType(255);
        request->setModBusReadDeviceIDCode(0);
        request->setModBusObjectID(255);
        requestID = request->requestID();
        auto* step = ctx->create<DBModelMacroRequest>(macro, request,
                                                      std::numeric_limits<std::int64_t>::max(), -1);
        stepID = step->macroRequestID();
        auto* panel = ctx->create<DBModelPanel>(awkward, false);
        panelID = panel->panelID();
        auto* item = ctx->create<DBModelPanelItem>(panel, nullptr, macro,
                                                   std::numeric_limits<std::int64_t>::min());
        itemID = item->panelItemID();
        ASSERT_TRUE(succeeded(ctx->save()));
    }

    auto container = open();
    auto ctx = container->makeContext();

    auto apps = ctx->fetch<DBModelApp>();
    ASSERT_TRUE(succeeded(apps));
    ASSERT_EQ(apps.value().size(), 1);
    const DBModelApp* app = apps.value().first();
    EXPECT_EQ(app->appSettingsID(), appID);
    EXPECT_TRUE(app->waitOnModbusDeviceBusy());
    EXPECT_TRUE(app->logging());
    EXPECT_EQ(app->logname(), awkward);
    EXPECT_EQ(app->logLevel(), QStringLiteral("debug"));
    EXPECT_EQ(app->logMaxFileSize(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(app->logRotationCount(), (std::uint64_t{1} << 63) + 5);
    EXPECT_EQ(app->logURL(), QStringLiteral("/a/b c/%d.log"));
    EXPECT_EQ(app->sqlDBPath(), QStringLiteral("/x/\u00E9"));
    EXPECT_EQ(app->sqlLiteCmd(), QStringLiteral("sqlite3 \"/x/y\""));
    EXPECT_FALSE(app->firstLaunch());
    EXPECT_TRUE(app->serverEnabled());
    EXPECT_EQ(app->serverEndpoint(), QString());
    EXPECT_EQ(app->serverUDPPort(), 65535);

    const DBModelDevice* device = ctx->fetch<DBModelDevice>().value().first();
    EXPECT_EQ(device->deviceID(), deviceID);
    EXPECT_EQ(device->name(), awkward);
    EXPECT_EQ(device->modBusEndpoint(), QStringLiteral("fe80::1%eth0"));
    EXPECT_EQ(device->modBusTCPPort(), 65535);
    EXPECT_EQ(device->modBusTCPUnit(), 255);

    const DBModelFunction* function = ctx->fetch<DBModelFunction>().value().first();
    EXPECT_EQ(function->functionID(), functionID);
    EXPECT_FALSE(function->modBusQuillonSupported());
    EXPECT_TRUE(function->userEditable());
    EXPECT_EQ(function->name(), awkward);
    EXPECT_EQ(function->modBusFunctionValue(), 255);
    EXPECT_EQ(function->requestType(), QStringLiteral("Read"));
    EXPECT_EQ(function->descriptionText(), awkward);
    EXPECT_EQ(function->usageDescription(), awkward);

    const DBModelMacro* macro = ctx->fetch<DBModelMacro>().value().first();
    EXPECT_EQ(macro->macroID(), macroID);
    EXPECT_EQ(macro->name(), awkward);
    EXPECT_EQ(macro->shortName(), QStringLiteral("\U0001F680"));
    EXPECT_EQ(macro->descriptiveText(), awkward);
    EXPECT_TRUE(macro->enabled());

    const DBModelRequest* request = ctx->fetch<DBModelRequest>().value().first();
    EXPECT_EQ(request->requestID(), requestID);
    // These are pointer comparisons: a relation read back resolves to the very object that the
    // same context's fetch returned, not to a second copy of the row.
    EXPECT_EQ(request->device(), device);
    EXPECT_EQ(request->function(), function);
    EXPECT_TRUE(request->enabled());
    EXPECT_EQ(request->shortName(), awkward);
    EXPECT_EQ(request->name(), awkward);
    EXPECT_TRUE(request->automaticRefreshEnabled());
    EXPECT_EQ(request->readRefreshIntervalSeconds(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(request->modBusAddress(), 65535);
    EXPECT_TRUE(request->modBusCoilState());
    EXPECT_EQ(request->modBusRegisterAddress(), 65534);
    EXPECT_EQ(request->modBusRegisterValue(), 65535);
    EXPECT_EQ(request->modBusStartAddress(), 1);
    EXPECT_EQ(request->modBusCoilQuantity(), 65535);
    ASSERT_EQ(request->modBusCoilStates().size(), 65536);
    EXPECT_TRUE(request->modBusCoilStates()[0]);
    EXPECT_TRUE(request->modBusCoilStates()[65535]);
    // Only entries 0 and 65535 were set, so exactly 2 of the 65536 are true.
    EXPECT_EQ(request->modBusCoilStates().count(true), 2);
    EXPECT_EQ(request->modBusRegisterStartAddress(), 65535);
    EXPECT_EQ(request->modBusRegisterQuantity(), 0);
    ASSERT_EQ(request->modBusRegisterValues().size(), 65536);
    EXPECT_EQ(request->modBusRegisterValues()[0], 0xBEEF);
    EXPECT_EQ(request->modBusRegisterValues()[65535], 65535);
    // 65536 entries minus the two that were set (0xBEEF at 0 and 65535 at 65535) leaves 65534
    // zeros.
    EXPECT_EQ(request->modBusRegisterValues().count(0), 65534);
    EXPECT_EQ(request->modBusMEIType(), 255);
    EXPECT_EQ(request->modBusReadDeviceIDCode(), 0);
    EXPECT_EQ(request->modBusObjectID(), 255);

    const DBModelMacroRequest* step = ctx->fetch<DBModelMacroRequest>().value().first();
    EXPECT_EQ(step->macroRequestID(), stepID);
    EXPECT_EQ(step->macro(), macro);
    EXPECT_EQ(step->request(), request);
    EXPECT_EQ(step->delayPeriod(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(step->sequence(), -1);

    const DBModelPanel* panel = ctx->fetch<DBModelPanel>().value().first();
    EXPECT_EQ(panel->panelID(), panelID);
    EXPECT_EQ(panel->name(), awkward);
    EXPECT_FALSE(panel->enabled());

    const DBModelPanelItem* item = ctx->fetch<DBModelPanelItem>().value().first();
    EXPECT_EQ(item->panelItemID(), itemID);
    EXPECT_EQ(item->panel(), panel);
    EXPECT_EQ(item->request(), nullptr);
    EXPECT_EQ(item->macro(), macro);
    EXPECT_EQ(item->sequence(), std::numeric_limits<std::int64_t>::min());
}

TEST_F(DBStoreRoundTripTest, RequestsAtCreationValuesStoreNoListData) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        // Only the constructor's values are given and no list entry is touched, so nothing beyond
        // them is set.
        ctx->create<DBModelRequest>(true, QString(), QStringLiteral("plain"));
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // Both list columns stay NULL for such a row, rather than holding a blob of 65536 default
    // entries.
    EXPECT_EQ(rawScalar(QStringLiteral("SELECT count(*) FROM DBModelRequest WHERE "
                                       "modBusCoilStates IS NULL AND modBusRegisterValues IS NULL"))
                  .toInt(),
              1);
}

TEST_F(DBStoreRoundTripTest, StoredListsOfAnotherLengthReadAs65536Entries) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        ctx->create<DBModelRequest>(true, QString(), QStringLiteral("short"));
        ctx->create<DBModelRequest>(true, QString(), QStringLiteral("long"));
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // Three coils, shorter than the list's fixed size, and 70000 registers, longer than it. Both
    // are encoded with the codec and written straight into the 'short' row.
    QList<bool> fewCoils{false, true, true};
    QList<std::uint16_t> manyRegisters(70000, 7);
    const QByteArray coils = DBListCodec::encodeCoils(fewCoils);
    const QByteArray registers = DBListCodec::encodeRegisters(manyRegisters);
    rawExec({QStringLiteral("UPDATE DBModelRequest SET modBusCoilStates = X'%1', "
                            "modBusRegisterValues = X'%2' WHERE name = 'short'")
                 .arg(QString::fromLatin1(coils.toHex()), QString::fromLatin1(registers.toHex()))});

    auto container = open();
    auto ctx = container->makeContext();
    auto found = ctx->fetch<DBModelRequest>({.predicate = [](const DBModelRequest& r) {
        return r.name() == QStringLiteral("short");
    }});
    ASSERT_TRUE(succeeded(found));
    const DBModelRequest* r = found.value().first();
    // The short list is padded to 65536: entries 1 and 2 keep their true, and the padding is
    // false, so the count stays 2.
    ASSERT_EQ(r->modBusCoilStates().size(), 65536);
    EXPECT_TRUE(r->modBusCoilStates()[1]);
    EXPECT_TRUE(r->modBusCoilStates()[2]);
    EXPECT_EQ(r->modBusCoilStates().count(true), 2);
    ASSERT_EQ(r->modBusRegisterValues().size(), 65536);
    // The long list is cut at 65536, so its last kept entry is still 7 and the 4464 extra entries
    // are dropped.
    EXPECT_EQ(r->modBusRegisterValues()[65535], 7);
}

TEST_F(DBStoreRoundTripTest, OutOfRangeStoredIntegersAreRefusedNotWrapped) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        ctx->create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // The store itself refuses an out-of-range write.
    {
        // A separate named connection is used so the plain write goes through SQLite's own checks
        // and not through the model.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(storePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_FALSE(q.exec(QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 70000")));
        q.finish();
        db.close();
    }
    // Qt expects no QSqlDatabase copy of a connection to be alive when that connection is removed,
    // so this runs only after the block has destroyed db.
    QSqlDatabase::removeDatabase(QStringLiteral("w"));

    // A value that got past the checks is reported, never read as 70000 mod 65536:
    // the row is left out and the container names the column and the value.
    rawExec({QStringLiteral("PRAGMA ignore_check_constraints = ON"),
             QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 70000")});
    // The store now holds 70000 because check constraints were switched off for that write.
    // Wrapping would read it as 70000 − 65536 = 4464.
    auto container = open();
    auto ctx = container->makeContext();
    auto devices = ctx->fetch<DBModelDevice>();
    ASSERT_TRUE(succeeded(devices));
    // The bad row is left out of the fetch entirely, and it is recorded once in the container's
    // problems.
    EXPECT_TRUE(devices.value().isEmpty());
    const QList<DBRowProblem> problems = container->problems().problems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.first().column, QStringLiteral("modBusTCPPort"));
    EXPECT_EQ(problems.first().value, QStringLiteral("70000"));
}

// A plain TEST with no fixture: only the codec is exercised, on blobs built in memory, and no
// store is opened.
TEST(DBListCodec, DamagedBlobsAreErrorsOrFullLengthListsNeverCrashes) {
    struct Case {
        const char* name;
        QByteArray blob;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"tag only", QByteArray("C"), true},
        {"unknown tag", QByteArray("Xabc"), false},
        {"not compressed", QByteArray("C") + QByteArray(64, '\xFF'), false},
        {"truncated", DBListCodec::encodeCoils(QList<bool>(65536, true)).left(12), false},
        {"header claims 2 GB", QByteArray("R\x7F\xFF\xFF\xF0", 5) + QByteArray(32, '\0'), false},
        {"odd byte count", QByteArray("R") + qCompress(QByteArray("\x01\x02\x03", 3)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both decoders run on every blob. Whichever reports success must return exactly 65536
        // entries, and the assertions below check that.
        auto coils = DBListCodec::decodeCoils(c.blob);
        auto registers = DBListCodec::decodeRegisters(c.blob);
        // The tag decides which decoder's verdict is compared with the expectation: a blob
        // starting with 'C' is judged by decodeCoils, and every other blob by decodeRegisters. For
        // example, "Xabc" is judged by decodeRegisters and must fail there.
        const bool isCoil = c.blob.startsWith('C');
        const bool readable = isCoil ? coils.ok() : registers.ok();
        EXPECT_EQ(readable, c.readable);
        if (coils) {
            EXPECT_EQ(coils.value().size(), 65536);
        }
        if (registers) {
            EXPECT_EQ(registers.value().size(), 65536);
        }
    }
    // An odd trailing byte is ignored: one whole register.
    auto odd =
        DBListCodec::decodeRegisters(QByteArray("R") + qCompress(QByteArray("\x01\x02\x03", 3)));
    ASSERT_TRUE(odd);
    // Bytes 0x01 and 0x02 form 0x0201, low byte first. The lone 0x03 makes no register, so entry 1
    // keeps the fill value 0.
    EXPECT_EQ(odd.value()[0], 0x0201);
    EXPECT_EQ(odd.value()[1], 0);
}

// Each integer column reads its smallest and largest value and refuses the
// value one past either edge, whatever width its property has.
TEST_F(DBStoreRoundTripTest, IntegersAtTheEdgesOfTheirTypeReadAndOnePastIsRefused) {
    struct Case {
        const char* table;
        const char* column;
        qlonglong value;
        bool readable;
    };
    // Each column is paired with its edge values and one value past them, e.g. modBusTCPPort reads
    // 0 and 65535 but refuses 65536 and -1, and modBusTCPUnit reads 255 but refuses 256.
    const Case cases[] = {
        {"DBModelDevice", DBModelDevice::Property::modBusTCPPort, 0, true},
        {"DBModelDevice", DBModelDevice::Property::modBusTCPPort, 65535, true},
        {"DBModelDevice", DBModelDevice::Property::modBusTCPPort, 65536, false},
        {"DBModelDevice", DBModelDevice::Property::modBusTCPPort, -1, false},
        {"DBModelDevice", DBModelDevice::Property::modBusTCPUnit, 255, true},
        {"DBModelDevice", DBModelDevice::Property::modBusTCPUnit, 256, false},
        {"DBModelRequest", DBModelRequest::Property::modBusRegisterQuantity, 65535, true},
        {"DBModelRequest", DBModelRequest::Property::modBusRegisterQuantity, 65536, false},
        {"DBModelRequest", DBModelRequest::Property::modBusObjectID, 255, true},
        {"DBModelRequest", DBModelRequest::Property::modBusObjectID, 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1.%2 = %3").arg(c.table, c.column).arg(c.value).toStdString());
        // Each case starts from an empty store, so a row left broken by the case before cannot add
        // to this case's problems.
        removeStore();
        {
            auto container = open();
            auto ctx = container->makeContext();
            auto* device =
                ctx->create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
            ctx->create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"))
                ->setDevice(device);
            ASSERT_TRUE(succeeded(ctx->save()));
        }
        // The UPDATE has no WHERE clause; it reaches the single row of the table because each case
        // stores just one Device and one Request.
        rawExec(
            {QStringLiteral("PRAGMA ignore_check_constraints = ON"),
             QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3").arg(c.table, c.column).arg(c.value)});

        auto container = open();
        auto ctx = container->makeContext();
        const qsizetype devices = ctx->fetch<DBModelDevice>().value().size();
        const qsizetype requests = ctx->fetch<DBModelRequest>().value().size();
        // Only the count of the table that was altered is judged: 1 means the row was read, and 0
        // means it was refused.
        const bool listed =
            (QLatin1StringView(c.table) == QLatin1StringView("DBModelDevice") ? devices
                                                                              : requests) == 1;
        EXPECT_EQ(listed, c.readable);
        const QList<DBRowProblem> problems = container->problems().problems();
        if (c.readable) {
            EXPECT_TRUE(problems.isEmpty());
        } else {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_EQ(problems.first().column, QLatin1StringView(c.column));
            // The reported value is the stored integer as decimal text, e.g. "-1" for the case
            // with -1.
            EXPECT_EQ(problems.first().value, QString::number(c.value));
        }
    }
}

// Start-up reads the store through a context of its own and the windows
// through theirs: a row that cannot be read is found by both, and told once.
TEST_F(DBStoreRoundTripTest, ARowThatCannotBeReadIsReportedOnceWhateverReadsIt) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        ctx->create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // 65536 is one past the largest port, so the row cannot be read by any context.
    rawExec({QStringLiteral("PRAGMA ignore_check_constraints = ON"),
             QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 65536")});
    auto container = open();
    // The spy is attached before any context reads the row, so it counts every report across the
    // start-up context, the main context and a context made later.
    QSignalSpy found(&container->problems(), &DBStoreProblems::found);
    auto startup = container->makeContext();
    EXPECT_TRUE(startup->fetch<DBModelDevice>().value().isEmpty());
    EXPECT_TRUE(container->mainContext().fetch<DBModelDevice>().value().isEmpty());
    auto later = container->makeContext();
    EXPECT_TRUE(later->fetch<DBModelDevice>().value().isEmpty());
    // Three contexts each met the unreadable row, yet the signal fired once and the container
    // lists a single problem.
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(container->problems().problems().size(), 1);
}

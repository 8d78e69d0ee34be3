// Creation values and initialisers of every entity, as one table.

#include "model/DBMigrationPlan.h"
#include "model/DBSchemaV1.h"

#include <gtest/gtest.h>

#include <QVariant>

using namespace DBSchemaV1;

namespace {

// One table row: the label printed when the row fails, and both sides as QVariant so rows of any
// property type share one vector.
struct Expectation {
    const char* property;
    QVariant actual;
    QVariant expected;
};

// Wraps a value so that the actual and expected sides land in the same QVariant type; the expected
// side states its C++ type, as in v<std::uint16_t>(1502), so it takes the same branch as a
// uint16_t getter.
template <class T> QVariant v(T value) {
    // bool is tested first because std::is_unsigned_v<bool> is true; without this branch true
    // would become the number 1 as a qulonglong.
    if constexpr (std::is_same_v<T, bool>) {
        return QVariant(value);
    } else if constexpr (std::is_unsigned_v<T>) {
        return QVariant(static_cast<qulonglong>(value));
    } else if constexpr (std::is_integral_v<T>) {
        // Signed integers, including qsizetype sizes and std::int64_t values, become qlonglong.
        return QVariant(static_cast<qlonglong>(value));
    } else {
        // Everything else, such as QString, is stored as it is.
        return QVariant(value);
    }
}
// Expected texts as QString, to match string getters wrapped by v.
QVariant s(const char* text) {
    return QVariant(QString::fromUtf8(text));
}

} // namespace

// Builds one of each of the eight entity types and checks every property against its creation
// value in a single table.
TEST(DBEntityCreation, EveryPropertyStartsAtItsCreationValue) {
    DBModelApp app;
    // Non-default values for each constructor argument, so a row shows the argument was kept
    // rather than a default.
    DBModelDevice device(QStringLiteral("PLC"), QStringLiteral("10.0.0.5"), 1502, 7);
    DBModelFunction function(true, false, QStringLiteral("Read Coils"), 1, QStringLiteral("Read"),
                             QStringLiteral("desc"), QStringLiteral("usage"));
    DBModelMacro macro(QStringLiteral("M"), QStringLiteral("m"), QStringLiteral("d"), true);
    DBModelRequest request(true, QStringLiteral("short"), QStringLiteral("long"));
    // A negative delay of -3 is kept as given, as the MacroRequest.delayPeriod row expects.
    DBModelMacroRequest step(&macro, &request, -3, 9);
    DBModelPanel panel(QStringLiteral("P"), true);
    // No macro: the PanelItem.macro row checks that the null is kept.
    DBModelPanelItem item(&panel, &request, nullptr, 4);

    // Pointer properties are compared as bools, for identity or null, and list properties by size
    // or by a content check, so the table holds only plain values.
    const std::vector<Expectation> table = {
        {"App.waitOnModbusDeviceBusy", v(app.waitOnModbusDeviceBusy()), v(false)},
        {"App.logging", v(app.logging()), v(false)},
        {"App.logname", v(app.logname()), s("modbusQuillon.log")},
        {"App.logLevel", v(app.logLevel()), s("INFO")},
        {"App.logMaxFileSize", v(app.logMaxFileSize()), v<std::uint64_t>(4)},
        {"App.logRotationCount", v(app.logRotationCount()), v<std::uint64_t>(5)},
        {"App.logURL", v(app.logURL()), s("")},
        {"App.sqlDBPath", v(app.sqlDBPath()), s("")},
        {"App.sqlLiteCmd", v(app.sqlLiteCmd()), s("")},
        {"App.firstLaunch", v(app.firstLaunch()), v(true)},
        {"App.serverEnabled", v(app.serverEnabled()), v(false)},
        {"App.serverEndpoint", v(app.serverEndpoint()), s("localhost")},
        {"App.serverUDPPort", v(app.serverUDPPort()), v<std::uint16_t>(2942)},
        {"Device.name", v(device.name()), s("PLC")},
        {"Device.modBusEndpoint", v(device.modBusEndpoint()), s("10.0.0.5")},
        {"Device.modBusTCPPort", v(device.modBusTCPPort()), v<std::uint16_t>(1502)},
        {"Device.modBusTCPUnit", v(device.modBusTCPUnit()), v<std::uint8_t>(7)},
        {"Device.requests", v(device.requests().size()), v<qsizetype>(0)},
        {"Function.modBusQuillonSupported", v(function.modBusQuillonSupported()), v(true)},
        {"Function.userEditable", v(function.userEditable()), v(false)},
        {"Function.name", v(function.name()), s("Read Coils")},
        {"Function.modBusFunctionValue", v(function.modBusFunctionValue()), v<std::uint8_t>(1)},
        {"Function.requestType", v(function.requestType()), s("Read")},
        {"Function.descriptionText", v(function.descriptionText()), s("desc")},
        {"Function.usageDescription", v(function.usageDescription()), s("usage")},
        {"Function.requests", v(function.requests().size()), v<qsizetype>(0)},
        {"Macro.name", v(macro.name()), s("M")},
        {"Macro.shortName", v(macro.shortName()), s("m")},
        {"Macro.descriptiveText", v(macro.descriptiveText()), s("d")},
        {"Macro.enabled", v(macro.enabled()), v(true)},
        {"Macro.macrosRequests", v(macro.macrosRequests().size()), v<qsizetype>(0)},
        {"Macro.panelItems", v(macro.panelItems().size()), v<qsizetype>(0)},
        {"Request.enabled", v(request.enabled()), v(true)},
        {"Request.shortName", v(request.shortName()), s("short")},
        {"Request.name", v(request.name()), s("long")},
        {"Request.device", v(request.device() == nullptr), v(true)},
        {"Request.function", v(request.function() == nullptr), v(true)},
        {"Request.macrosRequests", v(request.macrosRequests().size()), v<qsizetype>(0)},
        {"Request.panelItems", v(request.panelItems().size()), v<qsizetype>(0)},
        {"Request.automaticRefreshEnabled", v(request.automaticRefreshEnabled()), v(false)},
        {"Request.readRefreshIntervalSeconds", v(request.readRefreshIntervalSeconds()),
         v<std::int64_t>(5)},
        {"Request.modBusAddress", v(request.modBusAddress()), v<std::uint16_t>(0)},
        {"Request.modBusCoilState", v(request.modBusCoilState()), v(false)},
        {"Request.modBusRegisterAddress", v(request.modBusRegisterAddress()), v<std::uint16_t>(0)},
        {"Request.modBusRegisterValue", v(request.modBusRegisterValue()), v<std::uint16_t>(0)},
        {"Request.modBusStartAddress", v(request.modBusStartAddress()), v<std::uint16_t>(0)},
        {"Request.modBusCoilQuantity", v(request.modBusCoilQuantity()), v<std::uint16_t>(1)},
        {"Request.modBusCoilStates.size", v(request.modBusCoilStates().size()),
         v<qsizetype>(65536)},
        {"Request.modBusCoilStates.anyTrue", v(request.modBusCoilStates().contains(true)),
         v(false)},
        {"Request.modBusRegisterStartAddress", v(request.modBusRegisterStartAddress()),
         v<std::uint16_t>(0)},
        {"Request.modBusRegisterQuantity", v(request.modBusRegisterQuantity()),
         v<std::uint16_t>(1)},
        {"Request.modBusRegisterValues.size", v(request.modBusRegisterValues().size()),
         v<qsizetype>(65536)},
        {"Request.modBusRegisterValues.nonZero",
         v(std::any_of(request.modBusRegisterValues().begin(), request.modBusRegisterValues().end(),
                       [](std::uint16_t x) { return x != 0; })),
         v(false)},
        {"Request.modBusMEIType", v(request.modBusMEIType()), v<std::uint8_t>(14)},
        {"Request.modBusReadDeviceIDCode", v(request.modBusReadDeviceIDCode()), v<std::uint8_t>(1)},
        {"Request.modBusObjectID", v(request.modBusObjectID()), v<std::uint8_t>(0)},
        {"MacroRequest.macro", v(step.macro() == &macro), v(true)},
        {"MacroRequest.request", v(step.request() == &request), v(true)},
        {"MacroRequest.delayPeriod", v(step.delayPeriod()), v<std::int64_t>(-3)},
        {"MacroRequest.sequence", v(step.sequence()), v<std::int64_t>(9)},
        {"Panel.name", v(panel.name()), s("P")},
        {"Panel.enabled", v(panel.enabled()), v(true)},
        {"Panel.items", v(panel.items().size()), v<qsizetype>(0)},
        {"PanelItem.panel", v(item.panel() == &panel), v(true)},
        {"PanelItem.request", v(item.request() == &request), v(true)},
        {"PanelItem.macro", v(item.macro() == nullptr), v(true)},
        {"PanelItem.sequence", v(item.sequence()), v<std::int64_t>(4)},
    };
    // EXPECT rather than ASSERT, so every failing row is reported, each named by its label.
    for (const Expectation& e : table) {
        EXPECT_EQ(e.actual, e.expected) << e.property;
    }

    // Every entity gets a new random UUID of its own.
    const QList<QUuid> ids = {app.appSettingsID(), device.deviceID(),   function.functionID(),
                              macro.macroID(),     request.requestID(), step.macroRequestID(),
                              panel.panelID(),     item.panelItemID()};
    // Each id must be non-null and occur exactly once in the list, so no two of the eight entities
    // share one.
    for (const QUuid& id : ids) {
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(ids.count(id), 1);
    }
    // A second Request gets another id, so ids are not fixed per entity type.
    EXPECT_NE(DBModelRequest(true, {}, {}).requestID(), request.requestID());
}

// Whatever length is given, the lists hold 65536 entries, the size of a 16-bit address range.
TEST(DBEntityCreation, ListSettersKeepExactly65536Entries) {
    DBModelRequest request(true, {}, {});
    // Three entries are padded to 65536: index 2 keeps true and the last index reads false.
    request.setModBusCoilStates(QList<bool>{true, false, true});
    // ASSERT here, since the index checks below would be out of range on a shorter list.
    ASSERT_EQ(request.modBusCoilStates().size(), 65536);
    EXPECT_TRUE(request.modBusCoilStates()[2]);
    EXPECT_FALSE(request.modBusCoilStates()[65535]);
    // 70000 entries come back as 65536, all still 9.
    request.setModBusRegisterValues(QList<std::uint16_t>(70000, 9));
    ASSERT_EQ(request.modBusRegisterValues().size(), 65536);
    EXPECT_EQ(request.modBusRegisterValues()[65535], 9);
    // 65535 is the last valid index; the single-entry setter changes that entry.
    request.setModBusRegisterValuesEntry(65535, 1);
    EXPECT_EQ(request.modBusRegisterValues()[65535], 1);
    // A new Request's lists are untouched by another Request's edits.
    EXPECT_EQ(DBModelRequest(true, {}, {}).modBusRegisterValues()[65535], 0);
}

// propertyChanged carries the property name; four writes give three notices because the second 503
// changes nothing, while returning to 502 does notify.
TEST(DBEntityCreation, EveryWriteThatChangesAValueNotifiesObservers) {
    DBModelDevice device(QStringLiteral("a"), QStringLiteral("h"), 502, 1);
    QList<QByteArray> seen;
    QObject::connect(&device, &DBEntity::propertyChanged,
                     [&seen](const char* property) { seen.append(property); });
    device.setName(QStringLiteral("b"));
    device.setModBusTCPPort(503);
    device.setModBusTCPPort(503); // the value it holds: silent
    device.setModBusTCPPort(502);
    EXPECT_EQ(seen, (QList<QByteArray>{"name", "modBusTCPPort", "modBusTCPPort"}));
}

// Pins the version string, the order of DBSchemaV1::models by entity name, and a migration plan of
// one schema with no stages.
TEST(DBEntityCreation, SchemaIsVersion100WithItsClassesInOrderAndNoMigration) {
    EXPECT_EQ(DBSchemaV1::versionIdentifier.toString(), QStringLiteral("1.0.0"));
    QStringList names;
    for (DBEntityKind kind : DBSchemaV1::models) {
        names << QString::fromLatin1(DBSchemaV1::entityName(kind));
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("DBModelApp DBModelDevice DBModelFunction DBModelMacro DBModelRequest "
                             "DBModelMacroRequest DBModelPanel DBModelPanelItem"));
    // With only version 1.0.0 in the plan there is nothing to migrate between, hence no stages.
    EXPECT_EQ(DBMigrationPlan::schemas.size(), 1u);
    EXPECT_EQ(DBMigrationPlan::schemas[0], DBSchemaV1::versionIdentifier);
    EXPECT_TRUE(DBMigrationPlan::stages.empty());
}

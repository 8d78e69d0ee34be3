/*
 * Maps each entity kind to its SQLite table and converts values between entity members and
 * columns. buildInfos() lists, per kind, the table name, the to-one columns, the to-many relations
 * and the plain fields; field() gives each field a column type and get/set conversions chosen by
 * the member's C++ type. info() builds that list once, and the SQL builders derive every statement
 * from it in one column order: pk, then to-one columns, then fields. load() reads a row back in
 * that order and checks each value through the field's setter. columnBit() maps a property name to
 * the bit that updateSql() reads in its column mask.
 */
#include "model/DBStoreMapping.h"

#include "model/DBListCodec.h"
#include "model/DBSchemaV1.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

using namespace DBSchemaV1;

namespace {

// The integer a stored value holds exactly, or nothing: a text, a blob, or a
// real with a fraction is not an integer, whatever it would convert to.
std::optional<qlonglong> storedInteger(const QVariant& v) {
    // Integer types convert directly. Unsigned 64-bit values are taken only when they fit a
    // qlonglong. Reals are taken only when whole, so 4.0 gives 4 while 4.5 and 1e19 give nothing.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // 2^63 as a ULongLong is above qlonglong's maximum, so it is refused instead of wrapping
        // to a negative number.
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            return std::nullopt;
        }
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The range check first: outside it the conversion itself is undefined.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) ||
            d != static_cast<double>(static_cast<qlonglong>(d))) {
            return std::nullopt;
        }
        return static_cast<qlonglong>(d);
    }
    default:
        return std::nullopt;
    }
}

// One field bound to an entity member; the column's type and range check follow the
// member's type.
template <class E, class V> DBFieldInfo field(const char* name, V E::*member) {
    // The name pointer is kept as given: ColumnTable later finds columns by this address first.
    DBFieldInfo f;
    f.name = name;
    // The quoted column name is used only inside the CHECK constraints below.
    const QString column = QStringLiteral("\"%1\"").arg(QLatin1StringView(name));
    // A UUID is stored as text without braces. Reading refuses any non-text value and any text
    // that does not parse as a UUID.
    if constexpr (std::is_same_v<V, QUuid>) {
        f.sqlType = QStringLiteral("TEXT NOT NULL UNIQUE");
        f.get = [member](const DBEntity& e) {
            return QVariant((static_cast<const E&>(e).*member).toString(QUuid::WithoutBraces));
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            const QUuid id = QUuid::fromString(v.toString());
            if (v.typeId() != QMetaType::QString || id.isNull()) {
                return QStringLiteral("is not a UUID");
            }
            static_cast<E&>(e).*member = id;
            return std::nullopt;
        };
    } else if constexpr (std::is_same_v<V, QString>) {
        // Reading a text column never fails: whatever value the column holds is taken through
        // toString().
        f.sqlType = QStringLiteral("TEXT NOT NULL");
        f.get = [member](const DBEntity& e) {
            // A null text is stored as an empty one: the driver binds null as NULL.
            const QString& text = static_cast<const E&>(e).*member;
            // Without this, a null QString would be bound as NULL and break the column's NOT NULL
            // constraint.
            return QVariant(text.isNull() ? QStringLiteral("") : text);
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            static_cast<E&>(e).*member = v.toString();
            return std::nullopt;
        };
    } else if constexpr (std::is_same_v<V, bool>) {
        // The CHECK and the setter agree: only 0 and 1 are accepted. A real 1.0 passes through
        // storedInteger(), but the text "1" is refused.
        f.sqlType = QStringLiteral("INTEGER NOT NULL CHECK (%1 IN (0, 1))").arg(column);
        f.get = [member](const DBEntity& e) {
            return QVariant(static_cast<qlonglong>(static_cast<const E&>(e).*member ? 1 : 0));
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            const std::optional<qlonglong> n = storedInteger(v);
            if (!n || (*n != 0 && *n != 1)) {
                return QStringLiteral("is not a Boolean (0 or 1)");
            }
            static_cast<E&>(e).*member = *n == 1;
            return std::nullopt;
        };
    } else if constexpr (std::is_same_v<V, std::uint64_t>) {
        // SQLite integers are signed 64-bit: the bits are stored unchanged, so values
        // above 2^63 read as negative in other tools but round-trip exactly.
        f.sqlType = QStringLiteral("INTEGER NOT NULL");
        // The cast keeps the bits, so 2^64-1 is stored as -1. On reading, -1 cast back to
        // std::uint64_t gives 2^64-1 again.
        f.get = [member](const DBEntity& e) {
            return QVariant(static_cast<qlonglong>(static_cast<const E&>(e).*member));
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            const std::optional<qlonglong> n = storedInteger(v);
            if (!n) {
                return QStringLiteral("is not an integer");
            }
            static_cast<E&>(e).*member = static_cast<std::uint64_t>(*n);
            return std::nullopt;
        };
    } else if constexpr (std::is_integral_v<V>) {
        using Limits = std::numeric_limits<V>;
        // bool and std::uint64_t never reach this branch because the branches above take them
        // first. bool is integral, and std::uint64_t's maximum would not fit the qlonglong in the
        // CHECK and in the range test. A 64-bit signed member needs no CHECK because its range is
        // SQLite's own.
        if constexpr (std::is_same_v<V, std::int64_t>) {
            f.sqlType = QStringLiteral("INTEGER NOT NULL");
        } else {
            f.sqlType = QStringLiteral("INTEGER NOT NULL CHECK (%1 BETWEEN %2 AND %3)")
                            .arg(column)
                            .arg(static_cast<qlonglong>(Limits::min()))
                            .arg(static_cast<qlonglong>(Limits::max()));
        }
        // Every integer member is widened to qlonglong, so the driver always binds a 64-bit
        // integer.
        f.get = [member](const DBEntity& e) {
            return QVariant(static_cast<qlonglong>(static_cast<const E&>(e).*member));
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            const std::optional<qlonglong> n = storedInteger(v);
            if (!n) {
                return QStringLiteral("is not an integer");
            }
            // Values outside the member's type are refused, not truncated. For a 16-bit unsigned
            // member, 70000 gives "is outside 0 to 65535".
            if (*n < static_cast<qlonglong>(Limits::min()) ||
                *n > static_cast<qlonglong>(Limits::max())) {
                return QStringLiteral("is outside %1 to %2")
                    .arg(static_cast<qlonglong>(Limits::min()))
                    .arg(static_cast<qlonglong>(Limits::max()));
            }
            static_cast<E&>(e).*member = static_cast<V>(*n);
            return std::nullopt;
        };
    } else if constexpr (std::is_same_v<V, QList<bool>>) {
        // List columns are nullable BLOBs. An empty encoding is bound as a typed null QByteArray,
        // so the column holds NULL instead of an empty blob.
        f.sqlType = QStringLiteral("BLOB");
        f.get = [member](const DBEntity& e) {
            const QByteArray blob = DBListCodec::encodeCoils(static_cast<const E&>(e).*member);
            return blob.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(blob);
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            // Only NULL or a blob is accepted. NULL is handed to the codec as an empty array, and
            // a decoding failure is reported with the codec's own description.
            if (!v.isNull() && v.typeId() != QMetaType::QByteArray) {
                return QStringLiteral("is not a list");
            }
            auto decoded = DBListCodec::decodeCoils(v.isNull() ? QByteArray() : v.toByteArray());
            if (!decoded) {
                return decoded.error().description;
            }
            static_cast<E&>(e).*member = std::move(decoded).value();
            return std::nullopt;
        };
    } else if constexpr (std::is_same_v<V, QList<std::uint16_t>>) {
        // Same scheme as the coil list above, with the register codec.
        f.sqlType = QStringLiteral("BLOB");
        f.get = [member](const DBEntity& e) {
            const QByteArray blob = DBListCodec::encodeRegisters(static_cast<const E&>(e).*member);
            return blob.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(blob);
        };
        f.set = [member](DBEntity& e, const QVariant& v) -> std::optional<QString> {
            if (!v.isNull() && v.typeId() != QMetaType::QByteArray) {
                return QStringLiteral("is not a list");
            }
            auto decoded =
                DBListCodec::decodeRegisters(v.isNull() ? QByteArray() : v.toByteArray());
            if (!decoded) {
                return decoded.error().description;
            }
            static_cast<E&>(e).*member = std::move(decoded).value();
            return std::nullopt;
        };
    } else {
        // The condition depends on V, so it fires only when field() is instantiated for a member
        // type none of the branches handles.
        static_assert(sizeof(V) == 0, "unsupported stored type");
    }
    return f;
}

} // namespace

// Each entry holds the kind, the table name, the to-one relations (property, target kind,
// required), the to-many relations, and the fields. The array index must equal the kind's numeric
// value, because info() looks entries up that way. The order of the to-one relations and of the
// fields fixes the column order in every statement and the bit each column gets in updateSql() and
// columnBit().
std::array<DBEntityInfo, dbEntityKindCount> DBStoreMapping::buildInfos() {
    std::array<DBEntityInfo, dbEntityKindCount> infos;
    // This kind has no relations, so its table has only pk and the field columns.
    infos[0] = {DBEntityKind::app,
                QStringLiteral("DBModelApp"),
                {},
                {},
                {
                    field(DBModelApp::Property::appSettingsID, &DBModelApp::m_appSettingsID),
                    field(DBModelApp::Property::waitOnModbusDeviceBusy,
                          &DBModelApp::m_waitOnModbusDeviceBusy),
                    field(DBModelApp::Property::logging, &DBModelApp::m_logging),
                    field(DBModelApp::Property::logname, &DBModelApp::m_logname),
                    field(DBModelApp::Property::logLevel, &DBModelApp::m_logLevel),
                    field(DBModelApp::Property::logMaxFileSize, &DBModelApp::m_logMaxFileSize),
                    field(DBModelApp::Property::logRotationCount, &DBModelApp::m_logRotationCount),
                    field(DBModelApp::Property::logURL, &DBModelApp::m_logURL),
                    field(DBModelApp::Property::sqlDBPath, &DBModelApp::m_sqlDBPath),
                    field(DBModelApp::Property::sqlLiteCmd, &DBModelApp::m_sqlLiteCmd),
                    field(DBModelApp::Property::firstLaunch, &DBModelApp::m_firstLaunch),
                    field(DBModelApp::Property::serverEnabled, &DBModelApp::m_serverEnabled),
                    field(DBModelApp::Property::serverEndpoint, &DBModelApp::m_serverEndpoint),
                    field(DBModelApp::Property::serverUDPPort, &DBModelApp::m_serverUDPPort),
                }};
    // The only relation here is a to-many; its to-one counterpart is declared on the request
    // entry.
    infos[1] = {
        DBEntityKind::device,
        QStringLiteral("DBModelDevice"),
        {},
        {{DBModelDevice::Property::requests, DBEntityKind::request, 0}},
        {
            field(DBModelDevice::Property::deviceID, &DBModelDevice::m_deviceID),
            field(DBModelDevice::Property::name, &DBModelDevice::m_name),
            field(DBModelDevice::Property::modBusEndpoint, &DBModelDevice::m_modBusEndpoint),
            field(DBModelDevice::Property::modBusTCPPort, &DBModelDevice::m_modBusTCPPort),
            field(DBModelDevice::Property::modBusTCPUnit, &DBModelDevice::m_modBusTCPUnit),
        }};
    infos[2] = {
        DBEntityKind::function,
        QStringLiteral("DBModelFunction"),
        {},
        {{DBModelFunction::Property::requests, DBEntityKind::request, 1}},
        {
            field(DBModelFunction::Property::functionID, &DBModelFunction::m_functionID),
            field(DBModelFunction::Property::modBusQuillonSupported,
                  &DBModelFunction::m_modBusQuillonSupported),
            field(DBModelFunction::Property::userEditable, &DBModelFunction::m_userEditable),
            field(DBModelFunction::Property::name, &DBModelFunction::m_name),
            field(DBModelFunction::Property::modBusFunctionValue,
                  &DBModelFunction::m_modBusFunctionValue),
            field(DBModelFunction::Property::requestType, &DBModelFunction::m_requestType),
            field(DBModelFunction::Property::descriptionText, &DBModelFunction::m_descriptionText),
            field(DBModelFunction::Property::usageDescription,
                  &DBModelFunction::m_usageDescription),
        }};
    infos[3] = {
        DBEntityKind::macro,
        QStringLiteral("DBModelMacro"),
        {},
        {{DBModelMacro::Property::macrosRequests, DBEntityKind::macroRequest, 0},
         {DBModelMacro::Property::panelItems, DBEntityKind::panelItem, 2}},
        {
            field(DBModelMacro::Property::macroID, &DBModelMacro::m_macroID),
            field(DBModelMacro::Property::name, &DBModelMacro::m_name),
            field(DBModelMacro::Property::shortName, &DBModelMacro::m_shortName),
            field(DBModelMacro::Property::descriptiveText, &DBModelMacro::m_descriptiveText),
            field(DBModelMacro::Property::enabled, &DBModelMacro::m_enabled),
        }};
    // Both to-one relations are optional, so their columns may be NULL. load() reads NULL as row
    // 0.
    infos[4] = {
        DBEntityKind::request,
        QStringLiteral("DBModelRequest"),
        {{DBModelRequest::Property::device, DBEntityKind::device, false},
         {DBModelRequest::Property::function, DBEntityKind::function, false}},
        {{DBModelRequest::Property::macrosRequests, DBEntityKind::macroRequest, 1},
         {DBModelRequest::Property::panelItems, DBEntityKind::panelItem, 1}},
        {
            field(DBModelRequest::Property::requestID, &DBModelRequest::m_requestID),
            field(DBModelRequest::Property::enabled, &DBModelRequest::m_enabled),
            field(DBModelRequest::Property::shortName, &DBModelRequest::m_shortName),
            field(DBModelRequest::Property::name, &DBModelRequest::m_name),
            field(DBModelRequest::Property::automaticRefreshEnabled,
                  &DBModelRequest::m_automaticRefreshEnabled),
            field(DBModelRequest::Property::readRefreshIntervalSeconds,
                  &DBModelRequest::m_readRefreshIntervalSeconds),
            field(DBModelRequest::Property::modBusAddress, &DBModelRequest::m_modBusAddress),
            field(DBModelRequest::Property::modBusCoilState, &DBModelRequest::m_modBusCoilState),
            field(DBModelRequest::Property::modBusRegisterAddress,
                  &DBModelRequest::m_modBusRegisterAddress),
            field(DBModelRequest::Property::modBusRegisterValue,
                  &DBModelRequest::m_modBusRegisterValue),
            field(DBModelRequest::Property::modBusStartAddress,
                  &DBModelRequest::m_modBusStartAddress),
            field(DBModelRequest::Property::modBusCoilQuantity,
                  &DBModelRequest::m_modBusCoilQuantity),
            field(DBModelRequest::Property::modBusCoilStates, &DBModelRequest::m_modBusCoilStates),
            field(DBModelRequest::Property::modBusRegisterStartAddress,
                  &DBModelRequest::m_modBusRegisterStartAddress),
            field(DBModelRequest::Property::modBusRegisterQuantity,
                  &DBModelRequest::m_modBusRegisterQuantity),
            field(DBModelRequest::Property::modBusRegisterValues,
                  &DBModelRequest::m_modBusRegisterValues),
            field(DBModelRequest::Property::modBusMEIType, &DBModelRequest::m_modBusMEIType),
            field(DBModelRequest::Property::modBusReadDeviceIDCode,
                  &DBModelRequest::m_modBusReadDeviceIDCode),
            field(DBModelRequest::Property::modBusObjectID, &DBModelRequest::m_modBusObjectID),
        }};
    // Both to-one relations are required, so createTableSql() makes their columns NOT NULL.
    infos[5] = {
        DBEntityKind::macroRequest,
        QStringLiteral("DBModelMacroRequest"),
        {{DBModelMacroRequest::Property::macro, DBEntityKind::macro, true},
         {DBModelMacroRequest::Property::request, DBEntityKind::request, true}},
        {},
        {
            field(DBModelMacroRequest::Property::macroRequestID,
                  &DBModelMacroRequest::m_macroRequestID),
            field(DBModelMacroRequest::Property::delayPeriod, &DBModelMacroRequest::m_delayPeriod),
            field(DBModelMacroRequest::Property::sequence, &DBModelMacroRequest::m_sequence),
        }};
    infos[6] = {DBEntityKind::panel,
                QStringLiteral("DBModelPanel"),
                {},
                {{DBModelPanel::Property::items, DBEntityKind::panelItem, 0}},
                {
                    field(DBModelPanel::Property::panelID, &DBModelPanel::m_panelID),
                    field(DBModelPanel::Property::name, &DBModelPanel::m_name),
                    field(DBModelPanel::Property::enabled, &DBModelPanel::m_enabled),
                }};
    // Only the panel relation is required; the request and macro columns may be NULL.
    infos[7] = {
        DBEntityKind::panelItem,
        QStringLiteral("DBModelPanelItem"),
        {{DBModelPanelItem::Property::panel, DBEntityKind::panel, true},
         {DBModelPanelItem::Property::request, DBEntityKind::request, false},
         {DBModelPanelItem::Property::macro, DBEntityKind::macro, false}},
        {},
        {
            field(DBModelPanelItem::Property::panelItemID, &DBModelPanelItem::m_panelItemID),
            field(DBModelPanelItem::Property::sequence, &DBModelPanelItem::m_sequence),
        }};
    return infos;
}

namespace {

QString quoted(const char* name) {
    return QStringLiteral("\"%1\"").arg(QLatin1StringView(name));
}

// To-one columns come first, then fields. This is the order selectSql() reads, insertSql() binds
// and load() expects.
QStringList columnNames(const DBEntityInfo& info) {
    QStringList names;
    for (const auto& r : info.toOne) {
        names << DBStoreMapping::toOneColumn(r);
    }
    for (const auto& f : info.fields) {
        names << quoted(f.name);
    }
    return names;
}

} // namespace

// The static table is built on the first call only; C++ makes that initialization happen once even
// across threads.
const DBEntityInfo& DBStoreMapping::info(DBEntityKind kind) {
    static const std::array<DBEntityInfo, dbEntityKindCount> infos = buildInfos();
    return infos[static_cast<size_t>(kind)];
}

// Returns nullptr only for a kind value outside the listed enumerators.
std::unique_ptr<DBEntity> DBStoreMapping::makeEmpty(DBEntityKind kind) {
    switch (kind) {
    case DBEntityKind::app:
        return std::unique_ptr<DBEntity>(new DBModelApp());
    case DBEntityKind::device:
        return std::unique_ptr<DBEntity>(new DBModelDevice());
    case DBEntityKind::function:
        return std::unique_ptr<DBEntity>(new DBModelFunction());
    case DBEntityKind::macro:
        return std::unique_ptr<DBEntity>(new DBModelMacro());
    case DBEntityKind::request:
        return std::unique_ptr<DBEntity>(new DBModelRequest());
    case DBEntityKind::macroRequest:
        return std::unique_ptr<DBEntity>(new DBModelMacroRequest());
    case DBEntityKind::panel:
        return std::unique_ptr<DBEntity>(new DBModelPanel());
    case DBEntityKind::panelItem:
        return std::unique_ptr<DBEntity>(new DBModelPanelItem());
    }
    return nullptr;
}

QString DBStoreMapping::toOneColumn(const DBToOneInfo& relation) {
    return quoted(relation.property);
}

// A required to-one relation to a macro becomes a column like '<property> INTEGER NOT NULL
// REFERENCES "DBModelMacro"("pk") ON DELETE CASCADE'. An optional one omits NOT NULL. Fields
// append their sqlType from field().
QString DBStoreMapping::createTableSql(DBEntityKind kind) {
    const DBEntityInfo& i = info(kind);
    QStringList columns{QStringLiteral("\"pk\" INTEGER PRIMARY KEY")};
    for (const auto& r : i.toOne) {
        // Deleting the target deletes this row: every to-one here is the inverse of
        // a cascading to-many.
        columns << QStringLiteral("%1 INTEGER%2 REFERENCES \"%3\"(\"pk\") ON DELETE CASCADE")
                       .arg(toOneColumn(r), r.required ? QStringLiteral(" NOT NULL") : QString(),
                            info(r.target).table);
    }
    for (const auto& f : i.fields) {
        columns << QStringLiteral("%1 %2").arg(quoted(f.name), f.sqlType);
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)")
        .arg(i.table, columns.join(QStringLiteral(", ")));
}

// Creates one index per to-one column, named table_property, so lookups by a target's pk do not
// scan the table.
QStringList DBStoreMapping::createIndexSql(DBEntityKind kind) {
    const DBEntityInfo& i = info(kind);
    QStringList out;
    for (const auto& r : i.toOne) {
        out << QStringLiteral("CREATE INDEX \"%1_%2\" ON \"%1\"(%3)")
                   .arg(i.table, QLatin1StringView(r.property), toOneColumn(r));
    }
    return out;
}

// pk is read first, then the mapped columns; load() reads column 0 as the row number.
QString DBStoreMapping::selectSql(DBEntityKind kind) {
    const DBEntityInfo& i = info(kind);
    return QStringLiteral("SELECT \"pk\", %1 FROM \"%2\"")
        .arg(columnNames(i).join(QStringLiteral(", ")), i.table);
}

// pk is left out, so SQLite assigns it. The statement has one placeholder per column, bound in
// columnNames() order.
QString DBStoreMapping::insertSql(DBEntityKind kind) {
    const DBEntityInfo& i = info(kind);
    const QStringList names = columnNames(i);
    QStringList marks;
    for (qsizetype n = 0; n < names.size(); ++n) {
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(i.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Bit r selects to-one relation r, and bit toOneBits+f selects field f. For example, bit 0 plus
// bit toOneBits+2 gives 'SET <first to-one> = ?, <third field> = ? WHERE "pk" = ?'. The values are
// bound in that order, with pk last.
QString DBStoreMapping::updateSql(DBEntityKind kind, quint64 columns) {
    const DBEntityInfo& i = info(kind);
    QStringList sets;
    for (size_t r = 0; r < i.toOne.size(); ++r) {
        if (columns & (quint64(1) << r)) {
            sets << toOneColumn(i.toOne[r]) + QStringLiteral(" = ?");
        }
    }
    for (size_t f = 0; f < i.fields.size(); ++f) {
        if (columns & (quint64(1) << (toOneBits + f))) {
            sets << quoted(i.fields[f].name) + QStringLiteral(" = ?");
        }
    }
    return QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"pk\" = ?")
        .arg(i.table, sets.join(QStringLiteral(", ")));
}

// Rows that refer to the deleted row through a to-one column go with it, by the ON DELETE CASCADE
// that createTableSql() writes.
QString DBStoreMapping::deleteSql(DBEntityKind kind) {
    return QStringLiteral("DELETE FROM \"%1\" WHERE \"pk\" = ?").arg(info(kind).table);
}

namespace {

// The columns of each entity by the address of their Property constant, the
// name every setter passes: an open-addressed table of 64 slots, so a
// property write finds its column in a probe or two, without comparing text.
class ColumnTable {
public:
    // Bits are numbered as in updateSql(): to-one relations from 0, fields from toOneBits.
    explicit ColumnTable(const DBEntityInfo& info) {
        for (size_t r = 0; r < info.toOne.size(); ++r) {
            add(info.toOne[r].property, static_cast<int>(r));
        }
        for (size_t f = 0; f < info.fields.size(); ++f) {
            add(info.fields[f].name, DBStoreMapping::toOneBits + static_cast<int>(f));
        }
    }

    // First probes from the address's slot, matching pointers and stopping at the first empty
    // slot. If that fails, it scans every slot comparing text. It returns -1 when neither finds
    // the name.
    int find(const char* name) const {
        // The loop ends only because some slot is always empty. The largest entity, request, has
        // 21 columns against 64 slots.
        for (size_t slot = slotOf(name);; slot = (slot + 1) % slotCount) {
            if (m_names[slot] == name) {
                return m_bits[slot];
            }
            if (m_names[slot] == nullptr) {
                break;
            }
        }
        // A name spelt out elsewhere is found by its text.
        for (size_t slot = 0; slot < slotCount; ++slot) {
            if (m_names[slot] != nullptr && qstrcmp(m_names[slot], name) == 0) {
                return m_bits[slot];
            }
        }
        return -1;
    }

private:
    static constexpr size_t slotCount = 64; // twice the columns of any entity, and more

    // The shift by 58 keeps the top 6 bits of the product, which gives 0 to 63; slotCount and the
    // shift must change together.
    static size_t slotOf(const char* name) {
        // Fibonacci hashing of the address: its high bits choose the slot.
        return static_cast<size_t>((reinterpret_cast<quintptr>(name) * 0x9E3779B97F4A7C15ULL) >>
                                   58);
    }
    // Linear probing to the next free slot. Nothing checks for a full table, so 64 names would
    // make this loop endless.
    void add(const char* name, int bit) {
        size_t slot = slotOf(name);
        while (m_names[slot] != nullptr) {
            slot = (slot + 1) % slotCount;
        }
        m_names[slot] = name;
        m_bits[slot] = bit;
    }

    std::array<const char*, slotCount> m_names{};
    std::array<int, slotCount> m_bits{};
};

} // namespace

// The tables are built once, listed in the kinds' numeric order so that the index matches. An
// unknown property gives -1.
int DBStoreMapping::columnBit(DBEntityKind kind, const char* property) {
    static const std::array<ColumnTable, dbEntityKindCount> tables = [] {
        return std::array<ColumnTable, dbEntityKindCount>{
            ColumnTable(info(DBEntityKind::app)),
            ColumnTable(info(DBEntityKind::device)),
            ColumnTable(info(DBEntityKind::function)),
            ColumnTable(info(DBEntityKind::macro)),
            ColumnTable(info(DBEntityKind::request)),
            ColumnTable(info(DBEntityKind::macroRequest)),
            ColumnTable(info(DBEntityKind::panel)),
            ColumnTable(info(DBEntityKind::panelItem))};
    }();
    return tables[static_cast<size_t>(kind)].find(property);
}

// Reads in selectSql()'s order: pk, then to-ones, then fields. It stops at the first value that
// cannot be used and reports it, which leaves the object partly filled.
std::optional<DBRowProblem> DBStoreMapping::load(DBEntity& object, const QSqlQuery& query) {
    const DBEntityInfo& i = info(object.entityKind());
    int column = 0;
    object.m_row = query.value(column++).toLongLong();
    auto problem = [&object](const QString& name, const QVariant& value, const QString& why) {
        return DBRowProblem{DBRowProblem::Kind::unreadableRow,
                            object.entityKind(),
                            object.m_row,
                            name,
                            valueText(value),
                            why};
    };
    for (size_t r = 0; r < i.toOne.size(); ++r) {
        const QVariant v = query.value(column++);
        auto& s = object.m_toOne[r];
        // NULL and a stored 0 both mean no target and count as resolved. A stored 5 gives
        // storedRow 5 with resolved false, while a negative number or a non-integer is reported as
        // a problem.
        const std::optional<qlonglong> target = v.isNull() ? 0 : storedInteger(v);
        if (!target || *target < 0) {
            return problem(QString::fromLatin1(i.toOne[r].property), v,
                           QStringLiteral("is not a row of %1")
                               .arg(QLatin1StringView(DBSchemaV1::entityName(i.toOne[r].target))));
        }
        s.storedRow = *target;
        s.target = nullptr;
        s.resolved = s.storedRow == 0;
    }
    for (const auto& f : i.fields) {
        const QVariant v = query.value(column++);
        if (auto why = f.set(object, v)) {
            return problem(QString::fromLatin1(f.name), v, *why);
        }
    }
    return std::nullopt;
}

// Renders a stored value for a problem report. NULL becomes the word NULL. A blob shows the hex of
// its first 16 bytes, so a 20-byte blob gives X'<32 hex digits>...' (20 bytes). Other non-text
// values use toString(). Text is quoted, escaped and cut at 60 UTF-16 units.
QString DBStoreMapping::valueText(const QVariant& value) {
    constexpr qsizetype maxCharacters = 60;
    constexpr qsizetype maxBytes = 16;
    if (value.isNull()) {
        return QStringLiteral("NULL");
    }
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("X'%1%2' (%3 bytes)")
            .arg(QString::fromLatin1(bytes.left(maxBytes).toHex().toUpper()),
                 bytes.size() > maxBytes ? QStringLiteral("...") : QString())
            .arg(bytes.size());
    }
    if (value.typeId() != QMetaType::QString) {
        return value.toString();
    }
    // A text goes into log lines: line breaks, other control characters and
    // direction marks are written as escapes, so a line stays one line and reads
    // in its stored order.
    const QString text = value.toString();
    QString out = QStringLiteral("\"");
    for (qsizetype n = 0; n < text.size() && n < maxCharacters; ++n) {
        const QChar c = text.at(n);
        const auto category = c.category();
        // A valid surrogate pair is copied whole. A lone surrogate falls into the Other_Surrogate
        // case and is escaped.
        if (c.isHighSurrogate() && n + 1 < text.size() && text.at(n + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++n);
        } else if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (category == QChar::Other_Control || category == QChar::Other_Format ||
                   category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
                   category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned) {
            out += QStringLiteral("\\u") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        } else {
            out += c;
        }
    }
    out += u'"';
    // A 100-unit text shows its first 60 units, the closing quote, then "... (100 characters)".
    // The count is in UTF-16 units.
    if (text.size() > maxCharacters) {
        out += QStringLiteral("... (%1 characters)").arg(text.size());
    }
    return out;
}

namespace DBSchemaV1 {
// Indexed by the kind's numeric value, so the order must follow the enumeration; the names match
// the table names in buildInfos().
const char* entityName(DBEntityKind kind) {
    static const QByteArray names[] = {"DBModelApp",   "DBModelDevice",   "DBModelFunction",
                                       "DBModelMacro", "DBModelRequest",  "DBModelMacroRequest",
                                       "DBModelPanel", "DBModelPanelItem"};
    return names[static_cast<int>(kind)].constData();
}

// Readable words in the same kind order; for example, the macroRequest kind gives "Macro step".
const char* entityWord(DBEntityKind kind) {
    static const char* const words[] = {"settings", "Device",     "Function", "Macro",
                                        "Request",  "Macro step", "Panel",    "Panel item"};
    return words[static_cast<int>(kind)];
}
} // namespace DBSchemaV1

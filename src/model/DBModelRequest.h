/*
 * Declares the Request entity: one Modbus operation with an enabled flag, names, a refresh
 * interval, single address and value fields, start and quantity pairs, two lists covering every
 * address, and three one-byte identification fields. Plain fields are read inline and set through
 * DBEntity::write with their Property name. Relationships live in DBEntity's slots and are
 * resolved in the .cpp. The private default constructor is open only to the class and its friend
 * DBStoreMapping.
 */
#pragma once

#include "model/DBEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace DBSchemaV1 {

// Only pointers to these types appear here; the .cpp includes their headers for the casts.
class DBModelDevice;
class DBModelFunction;
class DBModelMacroRequest;
class DBModelPanelItem;

// One Modbus operation on one Device.
class DBModelRequest : public DBEntity {
public:
    // Passed to DBEntity by both constructors, and read as T::kind when a query is created for
    // this type.
    static constexpr DBEntityKind kind = DBEntityKind::request;

    // The names of its properties, as change notices, the store's columns and
    // declared query paths spell them. Views follow these, never a literal.
    struct Property {
        static constexpr char device[] = "device";
        static constexpr char function[] = "function";
        // The two to-many relationships: getters only, with no setter declared for either.
        static constexpr char macrosRequests[] = "macrosRequests";
        static constexpr char panelItems[] = "panelItems";
        static constexpr char requestID[] = "requestID";
        static constexpr char enabled[] = "enabled";
        static constexpr char shortName[] = "shortName";
        static constexpr char name[] = "name";
        static constexpr char automaticRefreshEnabled[] = "automaticRefreshEnabled";
        static constexpr char readRefreshIntervalSeconds[] = "readRefreshIntervalSeconds";
        static constexpr char modBusAddress[] = "modBusAddress";
        static constexpr char modBusCoilState[] = "modBusCoilState";
        static constexpr char modBusRegisterAddress[] = "modBusRegisterAddress";
        static constexpr char modBusRegisterValue[] = "modBusRegisterValue";
        static constexpr char modBusStartAddress[] = "modBusStartAddress";
        static constexpr char modBusCoilQuantity[] = "modBusCoilQuantity";
        static constexpr char modBusCoilStates[] = "modBusCoilStates";
        static constexpr char modBusRegisterStartAddress[] = "modBusRegisterStartAddress";
        static constexpr char modBusRegisterQuantity[] = "modBusRegisterQuantity";
        static constexpr char modBusRegisterValues[] = "modBusRegisterValues";
        static constexpr char modBusMEIType[] = "modBusMEIType";
        static constexpr char modBusReadDeviceIDCode[] = "modBusReadDeviceIDCode";
        static constexpr char modBusObjectID[] = "modBusObjectID";
        // Every name above, relationships first. A property added to the class needs an entry here
        // as well, or anything that walks all[] misses it.
        static constexpr const char* all[] = {device,
                                              function,
                                              macrosRequests,
                                              panelItems,
                                              requestID,
                                              enabled,
                                              shortName,
                                              name,
                                              automaticRefreshEnabled,
                                              readRefreshIntervalSeconds,
                                              modBusAddress,
                                              modBusCoilState,
                                              modBusRegisterAddress,
                                              modBusRegisterValue,
                                              modBusStartAddress,
                                              modBusCoilQuantity,
                                              modBusCoilStates,
                                              modBusRegisterStartAddress,
                                              modBusRegisterQuantity,
                                              modBusRegisterValues,
                                              modBusMEIType,
                                              modBusReadDeviceIDCode,
                                              modBusObjectID};
    };

    // Entries of modBusCoilStates and modBusRegisterValues: one per address 0 to 65535.
    static constexpr qsizetype listLength = 65536;

    // No Device or Function; every other property at its creation value.
    DBModelRequest(bool enabled, QString shortName, QString name);

    // Null after the private constructor until it is set; the public constructor draws a random
    // one.
    QUuid requestID() const { return m_requestID; }
    void setRequestID(QUuid v) { write(m_requestID, v, Property::requestID); }
    // The Macro steps and panel items using this Request; deleted with it.
    QList<DBModelMacroRequest*> macrosRequests() const;
    QList<DBModelPanelItem*> panelItems() const;
    // Null when no Device is linked, which is the state the public constructor leaves.
    DBModelDevice* device() const;
    void setDevice(DBModelDevice* v);
    DBModelFunction* function() const;
    void setFunction(DBModelFunction* v);
    // Whether the Request has a Function of that request type
    // (DBModelFunction::isRead, isWrite).
    bool hasReadFunction() const;
    bool hasWriteFunction() const;
    // Taken from the public constructor's argument; the private constructor leaves it false.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v) { write(m_enabled, v, Property::enabled); }
    QString shortName() const { return m_shortName; }
    // The string is taken by value and moved on into write(), so a temporary passed by a caller is
    // not copied.
    void setShortName(QString v) { write(m_shortName, std::move(v), Property::shortName); }
    QString name() const { return m_name; }
    void setName(QString v) { write(m_name, std::move(v), Property::name); }
    bool automaticRefreshEnabled() const { return m_automaticRefreshEnabled; }
    void setAutomaticRefreshEnabled(bool v) {
        write(m_automaticRefreshEnabled, v, Property::automaticRefreshEnabled);
    }
    // Starts at 5. It is signed 64-bit and the setter checks no range, so zero or negative values
    // are stored as given.
    std::int64_t readRefreshIntervalSeconds() const { return m_readRefreshIntervalSeconds; }
    void setReadRefreshIntervalSeconds(std::int64_t v) {
        write(m_readRefreshIntervalSeconds, v, Property::readRefreshIntervalSeconds);
    }
    // Addresses, single values and quantities are uint16_t, so the type alone keeps each one
    // within 0 to 65535.
    std::uint16_t modBusAddress() const { return m_modBusAddress; }
    void setModBusAddress(std::uint16_t v) { write(m_modBusAddress, v, Property::modBusAddress); }
    // A single coil value, kept apart from the per-address modBusCoilStates list.
    bool modBusCoilState() const { return m_modBusCoilState; }
    void setModBusCoilState(bool v) { write(m_modBusCoilState, v, Property::modBusCoilState); }
    std::uint16_t modBusRegisterAddress() const { return m_modBusRegisterAddress; }
    void setModBusRegisterAddress(std::uint16_t v) {
        write(m_modBusRegisterAddress, v, Property::modBusRegisterAddress);
    }
    std::uint16_t modBusRegisterValue() const { return m_modBusRegisterValue; }
    void setModBusRegisterValue(std::uint16_t v) {
        write(m_modBusRegisterValue, v, Property::modBusRegisterValue);
    }
    // The coil start address and quantity start at 0 and 1, and the register start and quantity
    // pair does the same.
    std::uint16_t modBusStartAddress() const { return m_modBusStartAddress; }
    void setModBusStartAddress(std::uint16_t v) {
        write(m_modBusStartAddress, v, Property::modBusStartAddress);
    }
    std::uint16_t modBusCoilQuantity() const { return m_modBusCoilQuantity; }
    void setModBusCoilQuantity(std::uint16_t v) {
        write(m_modBusCoilQuantity, v, Property::modBusCoilQuantity);
    }
    // Always listLength entries; entry n is coil address n.
    const QList<bool>& modBusCoilStates() const { return m_modBusCoilStates; }
    // A list of another length is cut or padded with false to listLength entries.
    void setModBusCoilStates(QList<bool> v);
    // Writes one entry (the property's observers are told as for a whole write).
    void setModBusCoilStatesEntry(std::uint16_t address, bool v);
    // The register-side counterpart of modBusStartAddress.
    std::uint16_t modBusRegisterStartAddress() const { return m_modBusRegisterStartAddress; }
    void setModBusRegisterStartAddress(std::uint16_t v) {
        write(m_modBusRegisterStartAddress, v, Property::modBusRegisterStartAddress);
    }
    std::uint16_t modBusRegisterQuantity() const { return m_modBusRegisterQuantity; }
    void setModBusRegisterQuantity(std::uint16_t v) {
        write(m_modBusRegisterQuantity, v, Property::modBusRegisterQuantity);
    }
    // Always listLength entries; entry n is register address n.
    const QList<std::uint16_t>& modBusRegisterValues() const { return m_modBusRegisterValues; }
    // A list of another length is cut or padded with 0 to listLength entries.
    void setModBusRegisterValues(QList<std::uint16_t> v);
    // Writes one register entry in place, with the same early return on an equal value and the
    // same single report of modBusRegisterValues.
    void setModBusRegisterValuesEntry(std::uint16_t address, std::uint16_t v);
    // The three one-byte fields start at 14, 1 and 0; their setters accept any value from 0 to
    // 255.
    std::uint8_t modBusMEIType() const { return m_modBusMEIType; }
    void setModBusMEIType(std::uint8_t v) { write(m_modBusMEIType, v, Property::modBusMEIType); }
    std::uint8_t modBusReadDeviceIDCode() const { return m_modBusReadDeviceIDCode; }
    void setModBusReadDeviceIDCode(std::uint8_t v) {
        write(m_modBusReadDeviceIDCode, v, Property::modBusReadDeviceIDCode);
    }
    std::uint8_t modBusObjectID() const { return m_modBusObjectID; }
    void setModBusObjectID(std::uint8_t v) { write(m_modBusObjectID, v, Property::modBusObjectID); }

    // The lists at their creation values (shared, so a new Request costs no copy).
    static const QList<bool>& defaultCoilStates();
    // Each call returns the same static list. The constructors copy from it, and the copy shares
    // its data until an entry is written.
    static const QList<std::uint16_t>& defaultRegisterValues();

private:
    // Lets DBStoreMapping call the private constructor and reach the private fields.
    friend struct ::DBStoreMapping;
    // Leaves requestID null, enabled false and both names empty; every other field keeps its
    // in-class initialiser, with the lists at their defaults.
    DBModelRequest();

    QUuid m_requestID;
    // The initialisers below are the creation values that the comment on the public constructor
    // refers to.
    bool m_enabled = false;
    QString m_shortName;
    QString m_name;
    bool m_automaticRefreshEnabled = false;
    // Seconds; 5 is also what a Request loaded through the private constructor starts with.
    std::int64_t m_readRefreshIntervalSeconds = 5;
    std::uint16_t m_modBusAddress = 0;
    bool m_modBusCoilState = false;
    std::uint16_t m_modBusRegisterAddress = 0;
    std::uint16_t m_modBusRegisterValue = 0;
    std::uint16_t m_modBusStartAddress = 0;
    std::uint16_t m_modBusCoilQuantity = 1;
    // Set in both constructors' initialiser lists, so it holds listLength entries from creation
    // on.
    QList<bool> m_modBusCoilStates;
    std::uint16_t m_modBusRegisterStartAddress = 0;
    std::uint16_t m_modBusRegisterQuantity = 1;
    // Kept at listLength entries by the constructors and by setModBusRegisterValues, which
    // normalises its argument.
    QList<std::uint16_t> m_modBusRegisterValues;
    std::uint8_t m_modBusMEIType = 14;
    std::uint8_t m_modBusReadDeviceIDCode = 1;
    // The last of the one-byte fields; it has no other initialisation than this default.
    std::uint8_t m_modBusObjectID = 0;
};

} // namespace DBSchemaV1

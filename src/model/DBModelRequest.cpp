/*
 * Implements a Modbus request's links and its two per-address lists. Device and function sit in
 * to-one slots 0 and 1, and macro steps and panel items in to-many slots 0 and 1. Both lists are
 * held at listLength entries. The whole-list setters resize what they are given, and the entry
 * setters write in place and report the property themselves. Both constructors start the lists
 * from shared static defaults.
 */
#include "model/DBModelRequest.h"

#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanelItem.h"

namespace DBSchemaV1 {

namespace {
// A shorter list is padded with value-initialised entries (false or 0) and a longer one is cut;
// for example, 3 entries become 65536, with 65533 added.
template <class V> QList<V> normalised(QList<V> list) {
    list.resize(DBModelRequest::listLength);
    return list;
}
} // namespace

const QList<bool>& DBModelRequest::defaultCoilStates() {
    // Built once, on first call; copies of a Qt list share its data, so every new Request holds
    // the same storage until one of its entries is written.
    static const QList<bool> list(listLength, false);
    return list;
}

const QList<std::uint16_t>& DBModelRequest::defaultRegisterValues() {
    static const QList<std::uint16_t> list(listLength, 0);
    return list;
}

DBModelRequest::DBModelRequest()
    : DBEntity(kind)
    , m_modBusCoilStates(defaultCoilStates())
    , m_modBusRegisterValues(defaultRegisterValues()) {}

DBModelRequest::DBModelRequest(bool enabled, QString shortName, QString name)
    : DBEntity(kind)
    , m_requestID(QUuid::createUuid())
    , m_enabled(enabled)
    , m_shortName(std::move(shortName))
    , m_name(std::move(name))
    , m_modBusCoilStates(defaultCoilStates())
    , m_modBusRegisterValues(defaultRegisterValues()) {}

DBModelDevice* DBModelRequest::device() const {
    return static_cast<DBModelDevice*>(toOne(0));
}
void DBModelRequest::setDevice(DBModelDevice* v) {
    setToOne(0, v, Property::device);
}
DBModelFunction* DBModelRequest::function() const {
    return static_cast<DBModelFunction*>(toOne(1));
}
void DBModelRequest::setFunction(DBModelFunction* v) {
    setToOne(1, v, Property::function);
}
bool DBModelRequest::hasReadFunction() const {
    const DBModelFunction* f = function();
    return f != nullptr && f->isRead();
}
bool DBModelRequest::hasWriteFunction() const {
    const DBModelFunction* f = function();
    return f != nullptr && f->isWrite();
}

QList<DBModelMacroRequest*> DBModelRequest::macrosRequests() const {
    return castList<DBModelMacroRequest>(toMany(0));
}
QList<DBModelPanelItem*> DBModelRequest::panelItems() const {
    return castList<DBModelPanelItem>(toMany(1));
}

void DBModelRequest::setModBusCoilStates(QList<bool> v) {
    write(m_modBusCoilStates, normalised(std::move(v)), Property::modBusCoilStates);
}

void DBModelRequest::setModBusCoilStatesEntry(std::uint16_t address, bool v) {
    // Checked before writing: writing would detach a list shared with the creation value.
    if (m_modBusCoilStates.at(address) == v) {
        return;
    }
    m_modBusCoilStates[address] = v;
    // The entry was changed in place rather than through write(), so the property is reported here
    // by hand.
    didWrite(Property::modBusCoilStates);
}

void DBModelRequest::setModBusRegisterValues(QList<std::uint16_t> v) {
    write(m_modBusRegisterValues, normalised(std::move(v)), Property::modBusRegisterValues);
}

void DBModelRequest::setModBusRegisterValuesEntry(std::uint16_t address, std::uint16_t v) {
    // An equal value returns early, as for coils. Any uint16_t address is in range, because the
    // largest, 65535, is listLength - 1.
    if (m_modBusRegisterValues.at(address) == v) {
        return;
    }
    m_modBusRegisterValues[address] = v;
    didWrite(Property::modBusRegisterValues);
}

} // namespace DBSchemaV1

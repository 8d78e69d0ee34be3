// Panels, their items, Write Requests and Macros in an engine test store, for
// the tests of the panel window, the chooser and the shell.
//
//     PanelStore panels(harness.store);
//     auto* device = panels.device(server.port(), "PLC");
//     auto* panel = panels.panel("Pumps");
//     panels.item(panel, panels.writeRequest(device, "Start"), 0);
#pragma once

#include "engine/EngineStore.h"
#include "model/DBSchemaV1.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>

class PanelStore {
public:
    explicit PanelStore(EngineStore& store)
        : m_store(store) {}

    DBModelContext& context() { return m_store.context(); }

    DBSchemaV1::DBModelDevice* device(std::uint16_t port,
                                      const QString& name = QStringLiteral("PLC")) {
        auto* device = m_store.device(port);
        device->setName(name);
        return device;
    }

    // An enabled Write Single Register Request (address 1, value 42).
    DBSchemaV1::DBModelRequest* writeRequest(DBSchemaV1::DBModelDevice* device,
                                             const QString& shortName) {
        if (m_writeFunction == nullptr) {
            m_writeFunction = m_store.function(6);
        }
        auto* request = m_store.request(device, m_writeFunction, [](DBSchemaV1::DBModelRequest& r) {
            r.setModBusRegisterAddress(1);
            r.setModBusRegisterValue(42);
        });
        request->setShortName(shortName);
        request->setName(shortName);
        return request;
    }

    // An enabled Read Holding Registers Request.
    DBSchemaV1::DBModelRequest* readRequest(DBSchemaV1::DBModelDevice* device,
                                            const QString& shortName) {
        if (m_readFunction == nullptr) {
            m_readFunction = m_store.function(3);
        }
        auto* request = m_store.request(device, m_readFunction, [](DBSchemaV1::DBModelRequest& r) {
            r.setModBusRegisterQuantity(1);
        });
        request->setShortName(shortName);
        return request;
    }

    // An enabled Macro running the Requests in this order, each followed by the delay.
    DBSchemaV1::DBModelMacro* macro(const QString& shortName,
                                    std::initializer_list<DBSchemaV1::DBModelRequest*> steps = {},
                                    std::int64_t delayMilliseconds = 0) {
        auto* macro =
            context().create<DBSchemaV1::DBModelMacro>(shortName, shortName, QString(), true);
        std::int64_t sequence = 0;
        for (auto* request : steps) {
            context().create<DBSchemaV1::DBModelMacroRequest>(macro, request, delayMilliseconds,
                                                              sequence++);
        }
        return macro;
    }

    DBSchemaV1::DBModelPanel* panel(const QString& name, bool enabled = true) {
        return context().create<DBSchemaV1::DBModelPanel>(name, enabled);
    }

    DBSchemaV1::DBModelPanelItem* item(DBSchemaV1::DBModelPanel* panel,
                                       DBSchemaV1::DBModelRequest* request, std::int64_t sequence) {
        return context().create<DBSchemaV1::DBModelPanelItem>(panel, request, nullptr, sequence);
    }
    DBSchemaV1::DBModelPanelItem* item(DBSchemaV1::DBModelPanel* panel,
                                       DBSchemaV1::DBModelMacro* macro, std::int64_t sequence) {
        return context().create<DBSchemaV1::DBModelPanelItem>(panel, nullptr, macro, sequence);
    }

private:
    EngineStore& m_store;
    DBSchemaV1::DBModelFunction* m_writeFunction = nullptr;
    DBSchemaV1::DBModelFunction* m_readFunction = nullptr;
};

// A panel window's monitors end from the event loop once their window has
// gone; a test that ends right after destroying one lets them.
inline void letClosedPanelWindowsFinish() {
    runEventsFor(std::chrono::milliseconds(100));
}

// A server connection that answers a write as a Device does, by echoing the
// request frame, after `delay`.
inline FakeModbusServer::Script echoWrite(std::chrono::milliseconds delay = {}) {
    FakeModbusServer::Script script;
    script.receiveRequest();
    if (delay.count() > 0) {
        script.pause(delay);
    }
    script.sendComputed([](const FakeModbusServer::Bytes& request) { return request; });
    return script;
}

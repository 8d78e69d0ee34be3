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
#include "windows/PanelItemButton.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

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
        return request(device, 6, shortName, [](DBSchemaV1::DBModelRequest& r) {
            r.setModBusRegisterAddress(1);
            r.setModBusRegisterValue(42);
        });
    }

    // An enabled Read Holding Registers Request of one register.
    DBSchemaV1::DBModelRequest* readRequest(DBSchemaV1::DBModelDevice* device,
                                            const QString& shortName) {
        return request(device, 3, shortName,
                       [](DBSchemaV1::DBModelRequest& r) { r.setModBusRegisterQuantity(1); });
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
    DBSchemaV1::DBModelRequest*
    request(DBSchemaV1::DBModelDevice* device, std::uint8_t code, const QString& shortName,
            const std::function<void(DBSchemaV1::DBModelRequest&)>& configure) {
        DBSchemaV1::DBModelFunction*& function = m_functions[code];
        if (function == nullptr) {
            function = m_store.function(code);
        }
        auto* request = m_store.request(device, function, configure);
        request->setShortName(shortName);
        request->setName(shortName);
        return request;
    }

    EngineStore& m_store;
    std::map<std::uint8_t, DBSchemaV1::DBModelFunction*> m_functions; // one row per code
};

// The buttons a panel window shows, top to bottom.
inline QList<PanelItemButton*> buttonsInOrder(QWidget* window) {
    QList<PanelItemButton*> buttons;
    for (auto* button : window->findChildren<PanelItemButton*>()) {
        if (!button->isHidden()) {
            buttons.append(button);
        }
    }
    std::sort(buttons.begin(), buttons.end(), [window](QWidget* a, QWidget* b) {
        return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y();
    });
    return buttons;
}

// Their labels, top to bottom.
inline QStringList labelsInOrder(QWidget* window) {
    QStringList labels;
    for (auto* button : buttonsInOrder(window)) {
        labels.append(button->text());
    }
    return labels;
}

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

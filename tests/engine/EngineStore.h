// Stored Devices, Functions and Requests for the engine's tests, created
// through the model in a store of a private temporary folder.
#pragma once

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "support/StoreOpening.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

// Each store lives in its own temporary folder, so stores in different tests never share rows.
class EngineStore {
public:
    // m_dir is already constructed here because it is declared before m_container. If opening
    // fails the container stays null; isOpen() reports this, and context(), container() and every
    // creating method must not be used then.
    EngineStore() {
        DBStoreConfiguration configuration;
        configuration.storePath = m_dir.filePath(QStringLiteral("ModbusQuillon.store"));
        m_container = openStoreOrFail(configuration);
        if (m_container != nullptr) {
            m_container->mainContext().setAutosaveEnabled(false);
        }
    }

    bool isOpen() const { return m_container != nullptr; }
    DBModelContext& context() { return m_container->mainContext(); }
    DBModelContainer& container() { return *m_container; }

    // Created on the first call only; later calls return the same row.
    DBSchemaV1::DBModelApp* settings() {
        if (m_app == nullptr) {
            m_app = context().create<DBSchemaV1::DBModelApp>();
        }
        return m_app;
    }

    DBSchemaV1::DBModelDevice*
    device(std::uint16_t port, QString host = QStringLiteral("127.0.0.1"), std::uint8_t unit = 1) {
        return context().create<DBSchemaV1::DBModelDevice>(QStringLiteral("Device"), host, port,
                                                           unit);
    }

    // A supported Function with this code (one row per code).
    DBSchemaV1::DBModelFunction* function(std::uint8_t code) {
        // Codes 5, 6, 15 and 16 are labelled Write and every other code Read. Each call creates a
        // new row, so calling twice with one code gives two Functions.
        const bool isWrite = code == 5 || code == 6 || code == 15 || code == 16;
        return context().create<DBSchemaV1::DBModelFunction>(
            true, false, QStringLiteral("Function %1").arg(code), code,
            isWrite ? QStringLiteral("Write") : QStringLiteral("Read"), QString(), QString());
    }

    // An enabled Request on `device` with `function`, its parameters set by `configure`.
    DBSchemaV1::DBModelRequest*
    request(DBSchemaV1::DBModelDevice* device, DBSchemaV1::DBModelFunction* function,
            const std::function<void(DBSchemaV1::DBModelRequest&)>& configure = {}) {
        auto* request = context().create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("R"),
                                                                     QStringLiteral("Request"));
        // Device and function are set before `configure` runs, so `configure` can read or override
        // them; an empty `configure` is skipped.
        request->setDevice(device);
        request->setFunction(function);
        if (configure) {
            configure(*request);
        }
        return request;
    }

private:
    QTemporaryDir m_dir;
    // Destroyed before m_dir, because members are destroyed in reverse order, so the store is
    // closed before its folder is removed.
    std::unique_ptr<DBModelContainer> m_container;
    DBSchemaV1::DBModelApp* m_app = nullptr;
};

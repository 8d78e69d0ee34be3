// A store in a temporary folder, empty or with its settings row and a Read
// Holding Registers Function for the benchmarks that run Requests.
//
//     BenchStore store;
//     if (!store.open()) { ... }
//     auto* manager = ExecutionManager::create(store.app);
#pragma once

#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"

#include <QTemporaryDir>

#include <memory>

struct BenchStore {
    QTemporaryDir dir;
    std::unique_ptr<DBModelContainer> container;
    DBSchemaV1::DBModelApp* app = nullptr;
    DBSchemaV1::DBModelFunction* readHoldingRegisters = nullptr;

    // Creates the store, empty; false when it cannot be made.
    bool create() {
        DBStoreConfiguration configuration;
        configuration.storePath = dir.filePath(QStringLiteral("ModbusQuillon.store"));
        auto created = DBModelContainer::create(configuration);
        if (!created) {
            return false;
        }
        container = std::move(created).value();
        return true;
    }

    // Creates the store and its two rows; false when the store cannot be made.
    bool open() {
        if (!create()) {
            return false;
        }
        app = context().create<DBSchemaV1::DBModelApp>();
        readHoldingRegisters = context().create<DBSchemaV1::DBModelFunction>(
            true, false, QStringLiteral("Read Holding Registers"), 3, QStringLiteral("Read"),
            QString(), QString());
        return true;
    }

    DBModelContext& context() { return container->mainContext(); }
};

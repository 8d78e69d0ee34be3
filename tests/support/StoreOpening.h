// Opening a test's store: the store the configuration names, or a failed
// test that says why and no container.
#pragma once

#include "model/DBModelContainer.h"

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<DBModelContainer>
openStoreOrFail(const DBStoreConfiguration& configuration) {
    auto created = DBModelContainer::create(configuration);
    if (!created) {
        ADD_FAILURE() << "store: " << created.error().description.toStdString();
        return nullptr;
    }
    return std::move(created).value();
}

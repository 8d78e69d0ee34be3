#pragma once

// The migration plan: one schema and no stages. A store of another version is not
// migrated; creating a container on it fails (DBError::Kind::incompatibleSchema).

#include "model/DBSchemaV1.h"

#include <array>

struct DBMigrationPlan {
    static constexpr std::array<DBSchemaVersion, 1> schemas{DBSchemaV1::versionIdentifier};
    static constexpr std::size_t stageCount = 0;
};

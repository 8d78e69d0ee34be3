#pragma once

// The migration plan: one schema and no stages. A store of another version is not
// migrated; creating a container on it fails (DBError::Kind::incompatibleSchema).

#include "model/DBSchemaV1.h"

#include <array>

// A migration between two schema versions; there are none yet.
struct DBMigrationStage {
    DBSchemaVersion from;
    DBSchemaVersion to;
};

struct DBMigrationPlan {
    static constexpr std::array<DBSchemaVersion, 1> schemas{DBSchemaV1::versionIdentifier};
    static constexpr std::array<DBMigrationStage, 0> stages{};
};

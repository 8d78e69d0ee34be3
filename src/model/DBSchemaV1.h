#pragma once

// The stored schema, version 1.0.0: the eight entity classes in the schema's order.
// Including this header brings in every entity class.

#include "model/DBEntity.h"
#include "model/DBModelApp.h"
#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelMacro.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"

#include <QString>

#include <array>

struct DBSchemaVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    QString toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }
    friend constexpr bool operator==(const DBSchemaVersion&, const DBSchemaVersion&) = default;
};

namespace DBSchemaV1 {

inline constexpr DBSchemaVersion versionIdentifier{1, 0, 0};

// The entity classes in the schema's order.
inline constexpr std::array<DBEntityKind, dbEntityKindCount> models{
    DBEntityKind::app,   DBEntityKind::device,    DBEntityKind::function,
    DBEntityKind::macro, DBEntityKind::request,   DBEntityKind::macroRequest,
    DBEntityKind::panel, DBEntityKind::panelItem,
};

// The class name of an entity ("DBModelRequest").
const char* entityName(DBEntityKind kind);
// The entity as the user knows it ("Request", "Macro step").
const char* entityWord(DBEntityKind kind);

} // namespace DBSchemaV1

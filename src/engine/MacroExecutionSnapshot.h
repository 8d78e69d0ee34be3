// The validated, immutable copy of a Macro that an execution works on.
#pragma once

#include "engine/MacroBuildError.h"
#include "engine/MacroRequestExecutionSnapshot.h"

#include <QUuid>

#include <variant>
#include <vector>

struct MacroExecutionSnapshot {
    QUuid macroID;
    std::vector<MacroRequestExecutionSnapshot> requests; // ascending sequence, never empty

    friend bool operator==(const MacroExecutionSnapshot&, const MacroExecutionSnapshot&) = default;
};

// The checked copy of a Macro, or the sentence saying why it cannot run.
using MacroSnapshotResult = std::variant<MacroExecutionSnapshot, MacroBuildError>;

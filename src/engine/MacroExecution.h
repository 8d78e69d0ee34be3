// Running a Macro: its steps one after the other, each reserving, using and
// releasing its own Device, each followed by its delay (the last one too).
// The first step that does not succeed ends the Macro. The checks of the whole
// Macro (ExecutionManager::makeMacroSnapshot) are defined in MacroExecution.cpp.
#pragma once

#include "engine/ExecutionContext.h"
#include "engine/ExecutionResult.h"
#include "engine/MacroExecutionSnapshot.h"

#include <QCoroTask>

#include <string>

namespace DBSchemaV1 {
class DBModelMacro;
}

// The sentences of the Macro checks.
namespace MacroText {
inline constexpr const char* disabled = "The Macro is disabled.";
inline constexpr const char* empty = "The Macro contains no Requests.";
// A step whose Request is gone (the store requires one; an unsaved step may lack it).
inline constexpr const char* stepWithoutRequest = "A step of the Macro has no Request assigned.";
std::string noFunction(const std::string& requestName);
std::string notWrite(const std::string& requestName);
std::string invalidDelay(const std::string& requestName);
std::string requestDisabled(const std::string& requestName);
std::string requestInvalid(const std::string& requestName, const std::string& buildErrorMessage);
} // namespace MacroText

// Runs the validated Macro. waitIfBusy is the busy-Device setting as it was
// when the Macro started. Sends requestStarted and requestCompleted for each
// step that runs, through the context; the caller sends completed with the
// returned result. A stop ends the Macro at the next check, or at once during
// a delay, with `cancelled`.
QCoro::Task<ExecutionResult> executeMacro(ExecutionContext context, MacroExecutionSnapshot snapshot,
                                          bool waitIfBusy);

// The badge every final result leaves on a panel button: only a busy Device,
// waited for or not, is "busy"; every other failure, a cancelled request and
// an invalid Macro included, is "failed".
#include "windows/PanelItemExecutionState.h"

#include "engine/ExecutionResult.h"

#include <gtest/gtest.h>

using Kind = PanelItemExecutionState::Kind;
using R = RequestExecutionResult;

// Each row pairs a final ExecutionResult with the badge kind that outcome() must give. A
// Request-level cancellation ("request cancelled") lands on failed, while a whole-run cancellation
// keeps its own cancelled kind.
TEST(PanelItemExecutionState, EachFinalResultMapsToOneOutcome) {
    // One ID serves every failed-Request row, because only the result decides the expected kind.
    const QUuid request = QUuid::createUuid();
    const struct {
        const char* name;
        ExecutionResult result;
        Kind expected;
    } cases[] = {
        {"success", ExecutionResult::success(), Kind::success},
        {"cancelled", ExecutionResult::cancelled(), Kind::cancelled},
        {"device busy", ExecutionResult::requestFailed(request, R::deviceBusy()), Kind::busy},
        {"busy time-out", ExecutionResult::requestFailed(request, R::deviceBusyTimeout()),
         Kind::busy},
        {"time-out", ExecutionResult::requestFailed(request, R::timeout()), Kind::failed},
        {"exception", ExecutionResult::requestFailed(request, R::modbusException(2)), Kind::failed},
        {"connection", ExecutionResult::requestFailed(request, R::connectionFailed("refused")),
         Kind::failed},
        {"invalid response", ExecutionResult::requestFailed(request, R::invalidResponse("x")),
         Kind::failed},
        {"invalid request", ExecutionResult::requestFailed(request, R::invalidRequest("x")),
         Kind::failed},
        {"request cancelled", ExecutionResult::requestFailed(request, R::cancelled()),
         Kind::failed},
        {"invalid macro", ExecutionResult::invalidMacro("The Macro contains no Requests."),
         Kind::failed},
    };
    for (const auto& c : cases) {
        const PanelItemExecutionState state = PanelItemExecutionState::outcome(c.result);
        // The row name goes into the failure message, so a mismatch names its row.
        EXPECT_EQ(state.kind, c.expected) << c.name;
        // An outcome never carries an execution ID: every row, success included, must leave it
        // null.
        EXPECT_TRUE(state.executionID.isNull()) << c.name;
    }
}

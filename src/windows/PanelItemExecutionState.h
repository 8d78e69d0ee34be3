// What a panel button shows about its item's latest execution.
#pragma once

#include <QUuid>

struct ExecutionResult;

struct PanelItemExecutionState {
    enum class Kind {
        idle,      // nothing to show (also one second after a success)
        running,   // executionID is in progress; presses are ignored
        success,   // completed with success
        failed,    // any other failure, or the execution could not be followed
        busy,      // the Device was busy, or stayed busy for the whole wait in line
        cancelled, // completed as cancelled
    };

    Kind kind = Kind::idle;
    QUuid executionID; // set while running

    static PanelItemExecutionState idle() { return {}; }
    static PanelItemExecutionState running(const QUuid& executionID) {
        return {Kind::running, executionID};
    }
    static PanelItemExecutionState of(Kind kind) { return {kind, {}}; }
    // The outcome a completed execution leaves on its button.
    static PanelItemExecutionState outcome(const ExecutionResult& result);

    bool isRunning(const QUuid& id) const { return kind == Kind::running && executionID == id; }

    friend bool operator==(const PanelItemExecutionState&,
                           const PanelItemExecutionState&) = default;
};

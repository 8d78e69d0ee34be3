#pragma once

#include "engine/DeviceExecutionSnapshot.h"
#include "engine/ModbusOperation.h"

#include <QUuid>

// The immutable copy of a Request that an execution works on; later edits of the
// Request, its Device or its Function do not reach an execution that has started.
struct RequestExecutionSnapshot {
    QUuid requestID;
    DeviceExecutionSnapshot device;
    ModbusOperation operation;

    friend bool operator==(const RequestExecutionSnapshot&,
                           const RequestExecutionSnapshot&) = default;
};

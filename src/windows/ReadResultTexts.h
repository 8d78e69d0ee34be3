// The words a results window uses for what the engine reports. The engine
// gives bare sentences; the lead-ins ("Connection failed: ") and the names of
// Modbus exceptions are the window's.
#pragma once

#include "engine/DeviceIdentificationFailure.h"
#include "engine/RequestExecutionResult.h"

#include <QString>

#include <cstdint>

class ReadResultTexts {
public:
    static inline const QString notAnEnabledReadRequest =
        QStringLiteral("This is not an enabled Read Request.");
    static inline const QString unableToMonitor =
        QStringLiteral("Unable to monitor the execution.");
    static inline const QString unsupportedData =
        QStringLiteral("The response did not contain supported Read Request data.");

    // The failure line for a result that is not a success (empty for a
    // success or a device identification result).
    static QString failureMessage(const RequestExecutionResult& result);

    // The label of an identification object: "Vendor Name" ... "User
    // Application Name", else "Object 0x%02X".
    static QString identificationObjectName(std::uint8_t objectID);
    // The failure line of an identification category.
    static QString identificationFailureText(const DeviceIdentificationFailure& failure);
    // "Illegal Function" ... "Server Device Failure", else "Unknown Modbus exception".
    static QString exceptionName(std::uint8_t code);
};

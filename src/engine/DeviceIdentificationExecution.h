// Read Device Identification as the engine runs it: on one reservation of the
// Device, the basic category (code 0x01, objects 0x00 to 0x02) and then the
// regular category (code 0x02, objects 0x03 to 0x06), each read from object
// 0x00 by stream access and following the Device's continuation.
#pragma once

#include "engine/DeviceIdentificationCategoryOutcome.h"
#include "engine/DeviceIdentificationExecutionResult.h"
#include "engine/RequestExecutionResult.h"
#include "engine/RequestExecutionSnapshot.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

struct DeviceIdentificationCategory {
    std::uint8_t readDeviceIDCode;
    std::uint8_t lastObjectID;
    std::uint8_t firstObjectID; // the lowest identifier that belongs to the category
};

inline constexpr DeviceIdentificationCategory basicDeviceIdentificationCategory{0x01, 0x02, 0x00};
inline constexpr DeviceIdentificationCategory regularDeviceIdentificationCategory{0x02, 0x06, 0x03};

// The sentences of this execution.
namespace DeviceIdentificationText {
inline constexpr const char* invalidConfiguration =
    "Invalid Read Device Identification request configuration.";
inline constexpr const char* missingData =
    "The response did not contain Device Identification data.";
inline constexpr const char* conformityChanged =
    "The Device Identification conformity level changed during continuation.";
inline constexpr const char* nonProgressing =
    "The Device returned a non-progressing Device Identification continuation Object ID.";
inline constexpr const char* unexpectedResult =
    "An unexpected execution result occurred during Device Identification.";
// "Device Identification object 0x%02X was returned more than once."
std::string repeatedObject(std::uint8_t objectID);
} // namespace DeviceIdentificationText

// The state of reading one category, without any input or output: it says which
// object to ask for and judges the result of each read. At most
// lastObjectID + 1 reads, because every accepted continuation must progress.
class DeviceIdentificationCategoryRead {
public:
    struct ReadNext { // send another read, for objectIDToAskFor()
        friend bool operator==(const ReadNext&, const ReadNext&) = default;
    };
    struct Cancelled { // the read was cancelled: the whole request ends cancelled
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    using Step = std::variant<ReadNext, Cancelled, DeviceIdentificationCategoryOutcome>;

    explicit DeviceIdentificationCategoryRead(DeviceIdentificationCategory category);

    std::uint8_t objectIDToAskFor() const { return m_objectIDToAskFor; }
    // The request data of the next read: MEI type 0x0E, category code, object ID.
    std::vector<std::uint8_t> requestData() const;

    // Takes the result of the read of objectIDToAskFor().
    Step take(const RequestExecutionResult& readResult);

private:
    Step stop(DeviceIdentificationFailure failure) const;
    Step takeResponse(const DeviceIdentificationResponse& response);
    DeviceIdentificationResult resultWith(std::uint8_t conformityLevel) const;

    DeviceIdentificationCategory m_category;
    std::vector<DeviceIdentificationObject> m_objects;
    bool m_accepted = false;
    std::optional<std::uint8_t> m_conformityLevel;
    std::uint8_t m_lastContinuationObjectID = 0x00;
    std::uint8_t m_objectIDToAskFor = 0x00;
};

// Runs one Modbus transaction on the snapshot's Device (which the caller holds)
// with this function code and request data, as a request execution reports it.
using ModbusRequestPerformer = std::function<QCoro::Task<RequestExecutionResult>(
    const RequestExecutionSnapshot& snapshot, std::uint8_t functionCode,
    std::vector<std::uint8_t> data)>;

// Reads one category; none when the execution was found stopped.
QCoro::Task<std::optional<DeviceIdentificationCategoryOutcome>>
readDeviceIdentificationCategory(RequestExecutionSnapshot snapshot, ModbusRequestPerformer perform,
                                 DeviceIdentificationCategory category, std::stop_token stop);

// Both categories for a snapshot of function code 43 whose Device the caller has
// reserved: `deviceIdentification` with the two outcomes, `cancelled`, or
// `invalidRequest` (nothing sent) when the data is not MEI type 0x0E with three bytes.
QCoro::Task<RequestExecutionResult> executeDeviceIdentification(RequestExecutionSnapshot snapshot,
                                                                ModbusRequestPerformer perform,
                                                                std::stop_token stop);

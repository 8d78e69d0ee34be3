/*
 * Runs a Read Device Identification request as two stepped reads, first the basic category and
 * then the regular one. DeviceIdentificationCategoryRead keeps its state across transactions: the
 * collected objects, the conformity level, the last continuation and the next object to ask for.
 * requestData builds each request from that state, and take turns each transaction result into a
 * Step: read next, cancelled, or a final outcome. readDeviceIdentificationCategory drives one
 * category until it reaches an outcome or a stop. executeDeviceIdentification checks the Request's
 * data first, then reads both categories and returns their outcomes together.
 */
#include "engine/DeviceIdentificationExecution.h"

#include <algorithm>
#include <cstdio>

namespace {

// Modbus function 43, the encapsulated interface transport, with MEI type 14 for reading device
// identification.
constexpr std::uint8_t readDeviceIdentificationFunctionCode = 0x2B;
constexpr std::uint8_t readDeviceIdentificationMEIType = 0x0E;

} // namespace

std::string DeviceIdentificationText::repeatedObject(std::uint8_t objectID) {
    char hex[8];
    // Eight bytes hold "0x" plus two digits and the terminator: object 5 gives "0x05".
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(objectID));
    return std::string("Device Identification object ") + hex + " was returned more than once.";
}

DeviceIdentificationCategoryRead::DeviceIdentificationCategoryRead(
    DeviceIdentificationCategory category)
    : m_category(category) {}

std::vector<std::uint8_t> DeviceIdentificationCategoryRead::requestData() const {
    // The three data bytes of each transaction are the MEI type, the category's read code and the
    // object to start from, which moves on after each accepted continuation.
    return {readDeviceIdentificationMEIType, m_category.readDeviceIDCode, m_objectIDToAskFor};
}

DeviceIdentificationResult
DeviceIdentificationCategoryRead::resultWith(std::uint8_t conformityLevel) const {
    return {m_category.readDeviceIDCode, conformityLevel, m_objects};
}

// A failure after an accepted continuation keeps what was collected; before
// that there is nothing worth keeping.
DeviceIdentificationCategoryRead::Step
DeviceIdentificationCategoryRead::stop(DeviceIdentificationFailure failure) const {
    // m_conformityLevel is set together with m_accepted, so here value_or never falls back to 0.
    if (m_accepted) {
        return DeviceIdentificationCategoryOutcome::partial(
            resultWith(m_conformityLevel.value_or(0)), std::move(failure));
    }
    return DeviceIdentificationCategoryOutcome::failed(std::move(failure));
}

DeviceIdentificationCategoryRead::Step
DeviceIdentificationCategoryRead::take(const RequestExecutionResult& readResult) {
    using R = RequestExecutionResult;
    return std::visit(
        [this](const auto& result) -> Step {
            using Case = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<Case, R::Success>) {
                // template is needed because result's type depends on the generic lambda's
                // parameter.
                const auto* identification =
                    result.response.data.template get<DeviceIdentificationResponse>();
                if (identification == nullptr) {
                    return stop(DeviceIdentificationFailure::invalidResponse(
                        DeviceIdentificationText::missingData));
                }
                return takeResponse(*identification);
            } else if constexpr (std::is_same_v<Case, R::ModbusException>) {
                return stop(DeviceIdentificationFailure::modbusException(result.code));
            } else if constexpr (std::is_same_v<Case, R::ConnectionFailed>) {
                return stop(DeviceIdentificationFailure::connectionFailed(result.message));
            } else if constexpr (std::is_same_v<Case, R::InvalidResponse>) {
                return stop(DeviceIdentificationFailure::invalidResponse(result.message));
            } else if constexpr (std::is_same_v<Case, R::Timeout>) {
                return stop(DeviceIdentificationFailure::timeout());
            } else if constexpr (std::is_same_v<Case, R::Cancelled>) {
                // A cancel is not an outcome, so the caller drops anything collected so far.
                return Cancelled{};
            } else {
                // deviceBusy, deviceBusyTimeout, deviceIdentification, invalidRequest:
                // a single transaction never gives these.
                return stop(DeviceIdentificationFailure::invalidResponse(
                    DeviceIdentificationText::unexpectedResult));
            }
        },
        readResult.value);
}

DeviceIdentificationCategoryRead::Step
DeviceIdentificationCategoryRead::takeResponse(const DeviceIdentificationResponse& response) {
    // Every response must keep the level of the first accepted one; a change ends the read as
    // Partial, reported with the earlier level.
    if (m_conformityLevel && *m_conformityLevel != response.conformityLevel) {
        return DeviceIdentificationCategoryOutcome::partial(
            resultWith(*m_conformityLevel), DeviceIdentificationFailure::invalidResponse(
                                                DeviceIdentificationText::conformityChanged));
    }
    for (const DeviceIdentificationObject& object : response.objects) {
        // Objects outside the category's range are skipped without error.
        if (object.objectID > m_category.lastObjectID ||
            object.objectID < m_category.firstObjectID) {
            continue;
        }
        // The check runs per object before it is added, so a repeat within one response is caught
        // as well.
        const bool repeated =
            std::any_of(m_objects.begin(), m_objects.end(), [&](const auto& collected) {
                return collected.objectID == object.objectID;
            });
        if (repeated) {
            // Unlike stop, this keeps objects even before any continuation, including those taken
            // earlier from the same response.
            return DeviceIdentificationCategoryOutcome::partial(
                resultWith(response.conformityLevel),
                DeviceIdentificationFailure::invalidResponse(
                    DeviceIdentificationText::repeatedObject(object.objectID)));
        }
        m_objects.push_back(object);
    }
    // Done when the device says no more follows, or when the next object lies past the category's
    // last one.
    if (!response.moreFollows || response.nextObjectID > m_category.lastObjectID) {
        return DeviceIdentificationCategoryOutcome::success(resultWith(response.conformityLevel));
    }
    // Continuations must rise strictly; an equal or lower next object would make the loop ask
    // again forever.
    if (response.nextObjectID <= m_lastContinuationObjectID) {
        return DeviceIdentificationCategoryOutcome::partial(
            resultWith(response.conformityLevel),
            DeviceIdentificationFailure::invalidResponse(DeviceIdentificationText::nonProgressing));
    }
    // The state changes only after every check passed, so a rejected response leaves it unchanged.
    m_lastContinuationObjectID = response.nextObjectID;
    m_conformityLevel = response.conformityLevel;
    m_accepted = true;
    m_objectIDToAskFor = response.nextObjectID;
    return ReadNext{};
}

QCoro::Task<std::optional<DeviceIdentificationCategoryOutcome>>
readDeviceIdentificationCategory(RequestExecutionSnapshot snapshot, ModbusRequestPerformer perform,
                                 DeviceIdentificationCategory category, std::stop_token stop) {
    DeviceIdentificationCategoryRead read(category);
    // One transaction per pass; a ReadNext step loops on with the updated request data.
    for (;;) {
        // Tested before the first read and after every accepted continuation.
        if (stop.stop_requested()) {
            co_return std::nullopt;
        }
        const RequestExecutionResult result =
            co_await perform(snapshot, readDeviceIdentificationFunctionCode, read.requestData());
        DeviceIdentificationCategoryRead::Step step = read.take(result);
        if (std::holds_alternative<DeviceIdentificationCategoryRead::Cancelled>(step)) {
            co_return std::nullopt;
        }
        if (auto* outcome = std::get_if<DeviceIdentificationCategoryOutcome>(&step)) {
            co_return std::move(*outcome);
        }
    }
}

QCoro::Task<RequestExecutionResult> executeDeviceIdentification(RequestExecutionSnapshot snapshot,
                                                                ModbusRequestPerformer perform,
                                                                std::stop_token stop) {
    // The Request's own category and object ID only passed the snapshot's
    // checks; both standard categories are always read from object 0x00.
    const std::vector<std::uint8_t>& data = snapshot.operation.data;
    // Anything other than three bytes starting with the MEI type is refused before any transaction
    // is sent.
    if (data.size() != 3 || data[0] != readDeviceIdentificationMEIType) {
        co_return RequestExecutionResult::invalidRequest(
            DeviceIdentificationText::invalidConfiguration);
    }
    // A failed category does not keep the other from being read; only a stop ends both.
    std::optional<DeviceIdentificationCategoryOutcome> basic =
        co_await readDeviceIdentificationCategory(snapshot, perform,
                                                  basicDeviceIdentificationCategory, stop);
    // nullopt comes only from a stop or cancel, so the regular category is then never read.
    if (!basic) {
        co_return RequestExecutionResult::cancelled();
    }
    std::optional<DeviceIdentificationCategoryOutcome> regular =
        co_await readDeviceIdentificationCategory(snapshot, perform,
                                                  regularDeviceIdentificationCategory, stop);
    if (!regular) {
        co_return RequestExecutionResult::cancelled();
    }
    // Both outcomes are returned whatever they are, so one failed category still reports the
    // other's objects.
    co_return RequestExecutionResult::deviceIdentification(
        {std::move(*basic), std::move(*regular)});
}

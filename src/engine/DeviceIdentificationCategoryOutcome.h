// The outcome of reading one identification category.
#pragma once

#include "engine/DeviceIdentificationFailure.h"
#include "engine/DeviceIdentificationResult.h"

#include <string>
#include <variant>

// The alternatives differ in what survives a read: all objects, the objects so far together with
// the failure that ended the read, or only the failure.
struct DeviceIdentificationCategoryOutcome {
    struct Success { // read to its end
        DeviceIdentificationResult result;
        friend bool operator==(const Success&, const Success&) = default;
    };
    struct Partial { // failed after a response had been taken in; the objects so far
        DeviceIdentificationResult result;
        DeviceIdentificationFailure failure;
        friend bool operator==(const Partial&, const Partial&) = default;
    };
    struct Failed { // failed before any continuation had been accepted
        DeviceIdentificationFailure failure;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    using Value = std::variant<Success, Partial, Failed>;
    // A default-built outcome is Failed with a default failure.
    Value value = Failed{};

    // is tests the held alternative; get returns null when another alternative is held.
    template <class C> bool is() const { return std::holds_alternative<C>(value); }
    template <class C> const C* get() const { return std::get_if<C>(&value); }

    // The factories move their arguments into the matching alternative.
    static DeviceIdentificationCategoryOutcome success(DeviceIdentificationResult result) {
        return {Success{std::move(result)}};
    }
    static DeviceIdentificationCategoryOutcome partial(DeviceIdentificationResult result,
                                                       DeviceIdentificationFailure failure) {
        return {Partial{std::move(result), std::move(failure)}};
    }
    static DeviceIdentificationCategoryOutcome failed(DeviceIdentificationFailure failure) {
        return {Failed{std::move(failure)}};
    }

    // Equal only when both hold the same alternative with equal members.
    friend bool operator==(const DeviceIdentificationCategoryOutcome&,
                           const DeviceIdentificationCategoryOutcome&) = default;
};

std::string describe(const DeviceIdentificationCategoryOutcome& outcome);

/*
 * Renders a category outcome as text by visiting whichever alternative it holds: success and
 * partial put their result's text after the word, and failed wraps the failure's text in brackets.
 */
#include "engine/DeviceIdentificationCategoryOutcome.h"

#include <type_traits>

std::string describe(const DeviceIdentificationCategoryOutcome& outcome) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            using O = DeviceIdentificationCategoryOutcome;
            if constexpr (std::is_same_v<C, O::Success>) {
                return "success" + describe(c.result);
            } else if constexpr (std::is_same_v<C, O::Partial>) {
                return "partial" + describe(c.result) + " " + describe(c.failure);
            } else {
                return "failed(" + describe(c.failure) + ")";
            }
        },
        outcome.value);
}

/*
 * Turns the compiled version strings into optionals, treating an empty string as missing so the
 * About box shows nothing after that label.
 */
#include "app/AppVersionProvider.h"

#include "app/AppVersion.h"

namespace {

std::optional<QString> present(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

std::optional<QString> CompiledAppVersion::shortVersion() const {
    return present(AppVersion::shortVersion());
}

std::optional<QString> CompiledAppVersion::build() const {
    return present(AppVersion::build());
}

// Where the About box takes the version of the running copy from: the values
// compiled in (CompiledAppVersion), or what a test gives. A value may be
// missing; the box then shows nothing after its label.
#pragma once

#include <QString>

#include <optional>

class AppVersionProvider {
public:
    virtual ~AppVersionProvider() = default;
    virtual std::optional<QString> shortVersion() const = 0;
    virtual std::optional<QString> build() const = 0;
};

// The version and build compiled into this copy (AppVersion); an empty one
// counts as missing.
class CompiledAppVersion final : public AppVersionProvider {
public:
    std::optional<QString> shortVersion() const override;
    std::optional<QString> build() const override;
};

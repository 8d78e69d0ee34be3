/*
 * Maps a case to its raw text by using the case's underlying value as an index into a fixed table,
 * and maps a text back by comparing it with each case's entry.
 */
#include "fields/IPDeviceIDTypeenum.h"

namespace {

// The entries follow the declaration order of IPDeviceIDTypeenum, because a case's underlying
// value is its index here.
constexpr std::array<const char*, 4> rawTexts{"IPv4", "IPv6", "FQDN", "Invalid"};

} // namespace

QString IPDeviceIDTypeenumRawValue(IPDeviceIDTypeenum type) {
    const auto index = static_cast<std::size_t>(type);
    return index < rawTexts.size() ? QString::fromLatin1(rawTexts[index]) : QString();
}

std::optional<IPDeviceIDTypeenum> IPDeviceIDTypeenumFromRawValue(QStringView text) {
    for (const IPDeviceIDTypeenum type : IPDeviceIDTypeenumAllCases) {
        if (text == QLatin1String(rawTexts[static_cast<std::size_t>(type)])) {
            return type;
        }
    }
    return std::nullopt;
}

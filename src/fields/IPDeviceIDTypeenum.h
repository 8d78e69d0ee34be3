#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// What kind of host text a Device names. Stored and exchanged by its raw text
// ("IPv4", "IPv6", "FQDN", "Invalid").
enum class IPDeviceIDTypeenum { IPv4, IPv6, FQDN, Invalid };

// Every case in declaration order.
inline constexpr std::array<IPDeviceIDTypeenum, 4> IPDeviceIDTypeenumAllCases{
    IPDeviceIDTypeenum::IPv4, IPDeviceIDTypeenum::IPv6, IPDeviceIDTypeenum::FQDN,
    IPDeviceIDTypeenum::Invalid};

// The raw text of a case; an out-of-range value gives "".
QString IPDeviceIDTypeenumRawValue(IPDeviceIDTypeenum type);

// The case whose raw text is exactly `text` (case-sensitive), or none.
std::optional<IPDeviceIDTypeenum> IPDeviceIDTypeenumFromRawValue(QStringView text);

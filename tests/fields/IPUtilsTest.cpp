/*
 * Tests that IPUtils::validate names the kind of host a text is (IPv4, IPv6, FQDN or Invalid) and
 * that isValid agrees with that kind. The host table shows that only the bare address or name is
 * accepted: surrounding whitespace, ports, brackets, zone suffixes, leading-zero or shortened IPv4
 * forms, a trailing dot, non-ASCII letters and a single-label name are all refused. The remaining
 * tests check that each enum value converts to its raw text and back, that unknown raw text gives
 * nullopt, and that a default result is not valid.
 */
#include "fields/IPUtils.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

namespace {

struct HostCase {
    QString host;
    IPDeviceIDTypeenum expected;
};

void PrintTo(const HostCase& c, std::ostream* out) {
    *out << '"' << c.host.toStdString() << "\" -> "
         << IPDeviceIDTypeenumRawValue(c.expected).toStdString();
}

class IPUtilsValidateTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(IPUtilsValidateTest, SaysWhichKindOfHostTheTextNames) {
    const HostCase& c = GetParam();
    const ValidateNetEndpointResult result = IPUtils::validate(c.host);
    EXPECT_EQ(result.NetIDType, c.expected);
    // isValid must be true exactly when the kind is not Invalid, so no case may be valid yet of
    // kind Invalid.
    EXPECT_EQ(result.isValid, c.expected != IPDeviceIDTypeenum::Invalid);
}

using enum IPDeviceIDTypeenum;

// A 63-character label is accepted and a 64-character one refused, which puts the label length
// limit at 63.
const QString label63(63, u'a');
const QString label64(64, u'a');

// Names must end in a top label of at least two letters ("plc.l" and "plc.lan1" fail) and labels
// may not start or end with a hyphen; "1.2.3.4.lan" counts as a name, and punycode is accepted
// where raw non-ASCII text is not.
INSTANTIATE_TEST_SUITE_P(
    Hosts, IPUtilsValidateTest,
    ::testing::Values(HostCase{"192.168.1.200", IPv4}, HostCase{"0.0.0.0", IPv4},
                      HostCase{"255.255.255.255", IPv4}, HostCase{"::1", IPv6},
                      HostCase{"fe80::1", IPv6}, HostCase{"::ffff:192.168.1.1", IPv6},
                      HostCase{"plc.local", FQDN}, HostCase{"a.b.lan", FQDN},
                      HostCase{"1.2.3.4.lan", FQDN}, HostCase{"PLC.LOCAL", FQDN},
                      HostCase{"xn--bcher-kva.ch", FQDN}, HostCase{"plc-01.site.example.com", FQDN},
                      HostCase{label63 + ".lan", FQDN}, HostCase{label64 + ".lan", Invalid},
                      HostCase{"localhost", Invalid}, HostCase{"192.168.1", Invalid},
                      HostCase{"plc.lan.", Invalid}, HostCase{"my_plc.lan", Invalid},
                      HostCase{"-plc.lan", Invalid}, HostCase{"plc-.lan", Invalid},
                      HostCase{"plc.l", Invalid}, HostCase{"plc.lan1", Invalid},
                      HostCase{"", Invalid}, HostCase{" 192.168.1.200", Invalid},
                      HostCase{"192.168.1.200 ", Invalid}, HostCase{" plc.local", Invalid},
                      HostCase{"plc.local ", Invalid}, HostCase{"plc.local\n", Invalid},
                      HostCase{"plc.müller.de", Invalid}, HostCase{"[::1]", Invalid},
                      HostCase{"fe80::1%en0", Invalid}, HostCase{"01.2.3.4", Invalid},
                      HostCase{"256.1.1.1", Invalid}, HostCase{"plc.lan:502", Invalid},
                      HostCase{"192.168.1.200:502", Invalid}, HostCase{"127.1", Invalid},
                      // inet_pton would stop reading at the NUL and accept what comes before.
                      HostCase{QString::fromUtf16(u"192.168.1.200\0junk", 18), Invalid}));

TEST(IPDeviceIDTypeenumTest, RoundTripsThroughItsRawText) {
    // Every listed case must come back unchanged from its raw text.
    for (const IPDeviceIDTypeenum type : IPDeviceIDTypeenumAllCases) {
        EXPECT_EQ(IPDeviceIDTypeenumFromRawValue(IPDeviceIDTypeenumRawValue(type)), type);
    }
    EXPECT_EQ(IPDeviceIDTypeenumRawValue(IPv4), "IPv4");
    EXPECT_EQ(IPDeviceIDTypeenumRawValue(IPv6), "IPv6");
    EXPECT_EQ(IPDeviceIDTypeenumRawValue(FQDN), "FQDN");
    EXPECT_EQ(IPDeviceIDTypeenumRawValue(Invalid), "Invalid");
    // Lookup is exact: a different case, a trailing blank, an empty text or an unknown word give
    // nullopt.
    for (const char* other : {"ipv4", "Fqdn", "", "IPv4 ", "None"}) {
        EXPECT_EQ(IPDeviceIDTypeenumFromRawValue(QString::fromLatin1(other)), std::nullopt)
            << other;
    }
}

TEST(ValidateNetEndpointResultTest, StartsAsNotValid) {
    // A default result is not valid and is of kind Invalid, so code that never fills it in reports
    // no host.
    const ValidateNetEndpointResult result;
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.NetIDType, Invalid);
}

} // namespace

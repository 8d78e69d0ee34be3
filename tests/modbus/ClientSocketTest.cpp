// The client socket's reading of address literals: it must take exactly the
// texts QHostAddress takes, as the same address, so that a Device's host
// means what it always meant.
#include "modbus/ClientSocket.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace {

constexpr std::uint16_t port = 1502;

// The address of a socket address as QHostAddress would write it, with its scope.
QHostAddress toHostAddress(const ClientSocket::Address& address) {
    QHostAddress result;
    result.setAddress(address.data());
    return result;
}

std::uint16_t portOf(const ClientSocket::Address& address) {
    return address.family() == AF_INET6 ? ntohs(address.storage.v6.sin6_port)
                                        : ntohs(address.storage.v4.sin_port);
}

class AddressLiteral : public testing::TestWithParam<const char*> {};

TEST_P(AddressLiteral, ReadAsQHostAddressReadsIt) {
    const std::string host = GetParam();
    QHostAddress expected;
    const bool isLiteral = expected.setAddress(QString::fromStdString(host));
    const auto address = ClientSocket::Address::fromLiteral(host, port);
    ASSERT_EQ(address.has_value(), isLiteral);
    if (!isLiteral) {
        return;
    }
    EXPECT_EQ(portOf(*address), port);
    const QHostAddress read = toHostAddress(*address);
    EXPECT_TRUE(read.isEqual(expected, QHostAddress::StrictConversion))
        << read.toString().toStdString() << " instead of " << expected.toString().toStdString();
    if (!expected.scopeId().isEmpty()) {
        // A named interface travels as its index.
        bool numeric = false;
        const int index = expected.scopeId().toInt(&numeric);
        const auto& in6 = address->storage.v6;
        EXPECT_EQ(static_cast<int>(in6.sin6_scope_id),
                  numeric ? index : QNetworkInterface::interfaceIndexFromName(expected.scopeId()));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressLiteral,
                         testing::Values("127.0.0.1", "192.168.1.200", "0.0.0.0", "01.2.3.4",
                                         "127.1", "0x7f.0.0.1", " 127.0.0.1 ", "256.1.1.1",
                                         "1.2.3.4.5", "::1", "fe80::1%1", "fe80::1%lo",
                                         "::ffff:10.0.0.1", "[::1]", "localhost", "plc-7.local",
                                         ""));

} // namespace

/*
 * Wraps one non-blocking TCP socket descriptor. Address builds an IPv4 or IPv6 sockaddr from an
 * address literal or a QHostAddress. connect opens a socket and starts connecting. send and
 * receive each make one try, repeating only on EINTR, and Attempt turns errno into done,
 * wouldBlock or failed. The object owns its descriptor alone: a move leaves -1 behind, and the
 * destructor closes it.
 */
#include "modbus/ClientSocket.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

std::optional<ClientSocket::Address> ClientSocket::Address::fromLiteral(const std::string& host,
                                                                        std::uint16_t port) {
    // The common case without a detour through QString: a dotted IPv4
    // address, which QHostAddress reads the same way.
    Address result;
    auto& in = result.storage.v4;
    // inet_pton returns 1 only for a dotted IPv4 address; IPv6, scoped addresses and host names
    // all fall through to QHostAddress.
    if (inet_pton(AF_INET, host.c_str(), &in.sin_addr) == 1) {
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        result.length = sizeof in;
        return result;
    }
    QHostAddress address;
    // A host name fails to parse here and gives none, which tells the caller to look it up.
    if (!address.setAddress(QString::fromStdString(host))) {
        return std::nullopt;
    }
    return fromHostAddress(address, port);
}

std::optional<ClientSocket::Address>
ClientSocket::Address::fromHostAddress(const QHostAddress& address, std::uint16_t port) {
    Address result;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& in = result.storage.v4;
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        // toIPv4Address gives host byte order, hence htonl.
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        result.length = sizeof in;
        return result;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto& in6 = result.storage.v6;
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, bytes.c, sizeof bytes.c);
        // A link-local address names its interface by index or by name.
        if (const QString scope = address.scopeId(); !scope.isEmpty()) {
            bool numeric = false;
            const uint index = scope.toUInt(&numeric);
            // "fe80::1%2" gives scope "2", which is used as index 2; "fe80::1%eth0" gives the
            // index looked up by that name, which is 0 when no such interface exists.
            in6.sin6_scope_id =
                numeric ? index
                        : static_cast<uint>(QNetworkInterface::interfaceIndexFromName(scope));
        }
        result.length = sizeof in6;
        return result;
    }
    return std::nullopt;
}

ClientSocket::Attempt ClientSocket::Attempt::fromErrno(int error) {
    // For a non-blocking socket, EINPROGRESS means the connection is still being made, so it is
    // treated like a blocked call.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS) {
        return {wouldBlock, 0, 0};
    }
    return {failed, error, 0};
}

ClientSocket::~ClientSocket() {
    close();
}

ClientSocket::ClientSocket(ClientSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

ClientSocket& ClientSocket::operator=(ClientSocket&& other) noexcept {
    // Without this check, a self-move would close the very descriptor it is about to keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void ClientSocket::close() {
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
}

ClientSocket::Attempt ClientSocket::connect(const Address& address) {
    close();
    // SOCK_NONBLOCK makes connect return at once; SOCK_CLOEXEC keeps the descriptor out of child
    // processes.
    m_fd = ::socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        return {Attempt::failed, errno, 0};
    }
    // Requests are single small frames: no waiting to gather more.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(m_fd, address.data(), address.length) == 0) {
        return {};
    }
    // An interrupted connect goes on in the background, so EINTR counts as in progress rather than
    // as a failure.
    return Attempt::fromErrno(errno == EINTR ? EINPROGRESS : errno);
}

ClientSocket::Attempt ClientSocket::send(const std::uint8_t* data, std::size_t size) {
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE. A send may take
        // fewer bytes than asked; the count reports how many went.
        sent = ::send(m_fd, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return Attempt::fromErrno(errno);
    }
    return {Attempt::done, 0, static_cast<std::size_t>(sent)};
}

ClientSocket::Attempt ClientSocket::receive(std::uint8_t* data, std::size_t size) {
    ssize_t received = 0;
    do {
        // A result of 0 with a non-zero size is an orderly close by the peer.
        received = ::recv(m_fd, data, size, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        return Attempt::fromErrno(errno);
    }
    return {Attempt::done, 0, static_cast<std::size_t>(received)};
}

std::string ClientSocket::connectErrorText(int error) {
    switch (error) {
    case ECONNREFUSED:
    // EINVAL is reported with the same words as a refused connection.
    case EINVAL:
        return "Connection refused";
    case ETIMEDOUT:
        return "Connection timed out";
    case EHOSTUNREACH:
        return "Host unreachable";
    case ENETUNREACH:
        return "Network unreachable";
    case EADDRINUSE:
        return "The bound address is already in use";
    case EACCES:
    case EPERM:
        return "Permission denied";
    default:
        return std::system_category().message(error);
    }
}

bool ClientSocket::isClosedByPeer(int error) {
    // Broken pipe and connection reset are the errors that count as the peer leaving.
    return error == EPIPE || error == ECONNRESET;
}

std::string ClientSocket::sendErrorText(int error) {
    if (isClosedByPeer(error)) {
        return "The remote host closed the connection";
    }
    return std::system_category().message(error);
}

std::string ClientSocket::receiveErrorText(int error) {
    return std::system_category().message(error);
}

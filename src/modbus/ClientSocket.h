// One non-blocking TCP client socket (close-on-exec, no send delay), closed
// when destroyed. Every operation is tried at once and says whether it would
// block; waiting is the caller's business.
#pragma once

#include <QHostAddress>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class ClientSocket {
public:
    // The outcome of one try.
    struct Attempt {
        enum Status { done, wouldBlock, failed };
        Status status = done;
        int error = 0;         // errno, when failed
        std::size_t count = 0; // bytes moved, when done; 0 from receive: the peer closed

        static Attempt fromErrno(int error);
    };

    // Where to connect: an IPv4 or IPv6 socket address with its port.
    // Sized for these two families alone (not sockaddr_storage), so that it
    // keeps a transaction's coroutine frame small.
    struct Address {
        union Storage {
            sockaddr generic;
            sockaddr_in v4;
            sockaddr_in6 v6;
        } storage{};
        socklen_t length = 0;

        sa_family_t family() const { return storage.generic.sa_family; }
        const sockaddr* data() const { return &storage.generic; }

        // `host` read as an address literal the way QHostAddress reads it
        // (IPv6 scope included); none when it is not one (a host name).
        static std::optional<Address> fromLiteral(const std::string& host, std::uint16_t port);
        // None for an address that is neither IPv4 nor IPv6.
        static std::optional<Address> fromHostAddress(const QHostAddress& address,
                                                      std::uint16_t port);
    };

    ClientSocket() = default;
    ~ClientSocket();
    ClientSocket(ClientSocket&& other) noexcept;
    ClientSocket& operator=(ClientSocket&& other) noexcept;
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    int descriptor() const { return m_fd; }

    // Closes any socket held, opens one for the address's family and starts
    // connecting: done (connected), wouldBlock (in progress) or failed.
    Attempt connect(const Address& address);
    // Sends what the connection takes now; while a connection attempt is in
    // progress that is nothing (wouldBlock), and an attempt that was turned
    // down fails with its reason.
    Attempt send(const std::uint8_t* data, std::size_t size);
    Attempt receive(std::uint8_t* data, std::size_t size);
    void close();

    // What the user reads for a failed step, in the words the system always
    // used for these causes; anything else in the system's own words.
    static std::string connectErrorText(int error);
    // A send failed because the peer closed or reset a connection that was made.
    static bool isClosedByPeer(int error);
    static std::string sendErrorText(int error);
    static std::string receiveErrorText(int error);

private:
    int m_fd = -1;
};

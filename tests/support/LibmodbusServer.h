// A libmodbus Modbus TCP server for tests and benchmarks: launches the
// program mq_libmodbus_server (built from tests/support/libmodbus_server.c
// into <build>/tests) and reads back its port.
//
//     LibmodbusServer server;
//     ASSERT_TRUE(server.start()) << server.errorText();
//     ModbusTCPEndpoint endpoint{"127.0.0.1", server.port(), 1};
//
// - Listens on 127.0.0.1 on a free port; serves any unit identifier.
// - Tables of `tableSize` entries (default 1000), zero-based addresses: coil i
//   is on when i is odd, discrete input i when i is a multiple of 3, holding
//   register i holds i, input register i holds 0x8000 + i. Writes persist for
//   the server's life. Beyond a table: exception code 2. Function code 43 is
//   not served: exception code 1.
// - stop() or the destructor ends it; it also exits when its stdin closes or
//   its parent dies. start() blocks until the port is known (up to `limit`).
#pragma once

#include "support/PeerProcess.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class LibmodbusServer {
public:
    struct Options {
        int tableSize = 1000;
        std::optional<int> cpu; // pin the server to this processor
    };

    LibmodbusServer();
    ~LibmodbusServer();
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

    bool start();
    bool start(const Options& options, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::uint16_t port() const { return m_peer.port(); }
    bool running() const { return m_peer.running(); }
    void stop() { m_peer.stop(); }
    const std::string& errorText() const { return m_peer.errorText(); }

    // Where the program is expected: <build>/tests/mq_libmodbus_server.
    static std::string programPath();

private:
    PeerProcess m_peer;
};

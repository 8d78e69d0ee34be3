// A real Modbus TCP peer for integration tests: Debian's pymodbus 3.0.0
// server (tests/support/pymodbus_server.py run by /usr/bin/python3).
//
//     PymodbusServer server;
//     PymodbusServer::Configuration configuration;
//     configuration.holdingRegisters = {0x1234, 0xABCD};
//     configuration.identification = {{0x00, "Vendor"}, {0x01, "Product"}, {0x02, "1.0"}};
//     ASSERT_TRUE(server.start(configuration)) << server.errorText();
//     ModbusTCPEndpoint endpoint{"127.0.0.1", server.port(), 1};
//
// - Listens on 127.0.0.1 on a free port, read back with port().
// - Data tables are zero-based: request address N reads entry N of the table
//   (pymodbus's zero_mode). A table left empty holds 100 zeros (addresses 0 to
//   99); an address beyond a table's end answers exception code 2.
// - Every unit identifier reaches the same data and is echoed back.
// - Writes change the server's tables for later reads on the same server.
// - Device identification (FC 43 / MEI 14): object identifier to text; only
//   non-empty objects are sent; conformity level 0x83.
// - The server dies with the test: stop() or the destructor ends it, and the
//   script exits on its own when its stdin closes or its parent dies.
// - start() blocks (up to `limit`) until the server prints its port.
#pragma once

#include "support/PeerProcess.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PymodbusServer {
public:
    struct Configuration {
        std::vector<bool> coils;
        std::vector<bool> discreteInputs;
        std::vector<std::uint16_t> holdingRegisters;
        std::vector<std::uint16_t> inputRegisters;
        std::map<std::uint8_t, std::string> identification;
    };

    PymodbusServer();
    ~PymodbusServer();
    PymodbusServer(const PymodbusServer&) = delete;
    PymodbusServer& operator=(const PymodbusServer&) = delete;

    // False (with errorText()) when the server did not come up within the limit.
    bool start(const Configuration& configuration,
               std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::uint16_t port() const { return m_peer.port(); }
    bool running() const { return m_peer.running(); }
    void stop() { m_peer.stop(); }
    const std::string& errorText() const { return m_peer.errorText(); }

private:
    PeerProcess m_peer;
};

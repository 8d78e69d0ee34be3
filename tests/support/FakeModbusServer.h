// A small, scriptable, misbehaving Modbus TCP server for client tests.
//
// FakeModbusServer listens on 127.0.0.1 (or ::1) on a free port (port()) and serves each
// accepted connection on a thread of its own by running a Script: read a
// request, send bytes (whole, in pieces, byte by byte), pause, wait for the
// test, close or reset.
// Connection n runs the n-th script given to addConnectionScript(), later
// connections the default script (setDefaultScript(); initially: read one
// request and stay silent). After its script, a connection stays open until
// the client closes it (recorded with its time) or the server stops.
// Everything the server receives is recorded per connection. The destructor
// stops the server and joins its threads; no step blocks longer than the
// server's life.
//
//     FakeModbusServer server;
//     server.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply({0x03, 0x02, 0x00,
//     0x2A}));
//     ... client transaction against {"127.0.0.1", server.port(), unit} ...
//     server.connection(0).requests.front()  // the frame the client sent
//
// Also here: FullBacklogListener (a port whose connection attempts never
// complete) and unusedLoopbackPort() (a port that refuses connections).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FakeModbusServer {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Computes bytes to send from the last request frame received (empty when none).
    using Responder = std::function<Bytes(const Bytes& request)>;

    class Script {
    public:
        // Reads one complete MBAP request frame (6 header bytes plus the
        // length field's count) and records it.
        Script& receiveRequest();
        // Sends the bytes as they are, in one write.
        Script& send(Bytes bytes);
        // Sends a frame echoing the last request's transaction and unit
        // identifiers with protocol identifier 0 and the right length.
        Script& reply(Bytes pdu);
        // Sends what the responder makes of the last request.
        Script& sendComputed(Responder responder);
        // Sends the responder's bytes one write per byte with a pause between.
        Script& trickle(Responder responder, std::chrono::milliseconds gap);
        Script& pause(std::chrono::milliseconds duration);
        // Waits until the test calls release() for this connection (or the
        // server stops): a transaction that ends exactly when the test says.
        Script& awaitRelease();
        // Orderly close (FIN) after sending what was written.
        Script& close();
        // Abortive close (RST, SO_LINGER 0).
        Script& reset();

        struct Step;
        std::vector<std::shared_ptr<const Step>> steps;
    };

    // A frame: transaction identifier, protocol 0, length pdu+1, unit, pdu.
    static Bytes frame(std::uint16_t transactionIdentifier, std::uint8_t unitIdentifier,
                       const Bytes& pdu);
    // The reply frame to a request frame: its transaction and unit identifiers.
    static Bytes replyTo(const Bytes& request, const Bytes& pdu);

    struct Connection {
        std::vector<Bytes> requests; // complete request frames, as received
        Bytes received;              // every byte received, in order
        std::chrono::steady_clock::time_point acceptedAt;
        std::optional<std::chrono::steady_clock::time_point> peerClosedAt;
        bool resetByServer = false; // a reset step ran: the client's close cannot be seen
    };

    enum class Family { ipv4, ipv6 }; // listens on 127.0.0.1 or on ::1

    explicit FakeModbusServer(Family family = Family::ipv4);
    ~FakeModbusServer();
    FakeModbusServer(const FakeModbusServer&) = delete;
    FakeModbusServer& operator=(const FakeModbusServer&) = delete;

    std::uint16_t port() const;
    void setDefaultScript(Script script);
    void addConnectionScript(Script script);

    // Lets connection `index` go past its awaitRelease() step, also when it
    // has not reached it yet.
    void release(std::size_t index);

    std::size_t connectionCount() const;
    Connection connection(std::size_t index) const;
    // Waits until connection `index` exists and its client has closed it (true
    // at once for a connection the script reset).
    bool waitForPeerClose(std::size_t index, std::chrono::milliseconds limit) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A loopback listener whose accept queue is full and never drained: further
// connection attempts stay unanswered (the kernel drops their SYN) until the
// listener goes away.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    std::uint16_t port() const { return m_port; }
    // False when the queue could not be filled (the test should then skip).
    bool stalled() const { return m_stalled; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    std::uint16_t m_port = 0;
    bool m_stalled = false;
};

// A loopback port on which nothing listens, so connecting is refused.
std::uint16_t unusedLoopbackPort();

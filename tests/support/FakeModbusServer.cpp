/*
 * Runs the scripted loopback Modbus TCP server on POSIX sockets, with one thread per accepted
 * connection. The Script builders only append shared, immutable Step variants. An acceptor thread
 * gives each new socket the next queued script, or a copy of the default, and starts a worker that
 * runs the steps in order. Connection records, the release set and the stop flag live in State
 * under one mutex, and a condition variable is notified when they change. A self-pipe becomes
 * readable once the destructor writes to it, which ends the polls in waitFor and sleepFor so the
 * threads can be joined.
 */
#include "support/FakeModbusServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <variant>

using Clock = std::chrono::steady_clock;
using Bytes = FakeModbusServer::Bytes;

namespace {

// Each of these structs is one kind of Script step; serve() picks its behaviour by which
// alternative the Step's variant holds.
struct ReceiveRequest {};
struct SendComputed {
    FakeModbusServer::Responder responder;
};
// Trickle keeps the responder rather than fixed bytes, so the reply is computed from the request
// last received when the step runs, not when the script is built.
struct Trickle {
    FakeModbusServer::Responder responder;
    std::chrono::milliseconds gap;
};
struct Pause {
    std::chrono::milliseconds duration;
};
struct AwaitRelease {};
struct Close {};
struct Reset {};

// SOCK_CLOEXEC keeps the descriptor from being inherited across exec; the constructor passes
// AF_INET6 for a ::1 listener.
int loopbackSocket(int family = AF_INET) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket() failed");
    }
    return fd;
}

// Port 0 lets the kernel choose a free port at bind time, which boundPort() then reads back.
sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// sockaddr_storage fits either family, so one helper serves IPv4 and IPv6 sockets; ss_family
// decides which port field is read.
std::uint16_t boundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

} // namespace

// Steps are held as shared_ptr<const Step>, so copying a Script (as acceptLoop does with the
// default) copies pointers and no step is ever changed.
struct FakeModbusServer::Script::Step {
    std::variant<ReceiveRequest, SendComputed, Trickle, Pause, AwaitRelease, Close, Reset> action;
};

namespace {
using Step = FakeModbusServer::Script::Step;
template <class Action> std::shared_ptr<const Step> step(Action action) {
    return std::make_shared<const Step>(Step{std::move(action)});
}
} // namespace

FakeModbusServer::Script& FakeModbusServer::Script::receiveRequest() {
    steps.push_back(step(ReceiveRequest{}));
    return *this;
}
// The bytes are captured when the script is built and the request is ignored.
FakeModbusServer::Script& FakeModbusServer::Script::send(Bytes bytes) {
    return sendComputed([bytes = std::move(bytes)](const Bytes&) { return bytes; });
}
// replyTo runs when the step runs, so the frame copies the identifiers of whichever request was
// last received; before any request both are 0.
FakeModbusServer::Script& FakeModbusServer::Script::reply(Bytes pdu) {
    return sendComputed(
        [pdu = std::move(pdu)](const Bytes& request) { return replyTo(request, pdu); });
}
FakeModbusServer::Script& FakeModbusServer::Script::sendComputed(Responder responder) {
    steps.push_back(step(SendComputed{std::move(responder)}));
    return *this;
}
FakeModbusServer::Script& FakeModbusServer::Script::trickle(Responder responder,
                                                            std::chrono::milliseconds gap) {
    steps.push_back(step(Trickle{std::move(responder), gap}));
    return *this;
}
FakeModbusServer::Script& FakeModbusServer::Script::pause(std::chrono::milliseconds duration) {
    steps.push_back(step(Pause{duration}));
    return *this;
}
FakeModbusServer::Script& FakeModbusServer::Script::awaitRelease() {
    steps.push_back(step(AwaitRelease{}));
    return *this;
}
FakeModbusServer::Script& FakeModbusServer::Script::close() {
    steps.push_back(step(Close{}));
    return *this;
}
FakeModbusServer::Script& FakeModbusServer::Script::reset() {
    steps.push_back(step(Reset{}));
    return *this;
}

// Bytes 2 and 3 stay zero from value-initialisation, giving protocol identifier 0. The length
// counts the unit byte plus the PDU: transaction 0x1234, unit 1 and PDU {0x03, 0x02, 0x00, 0x2A}
// give 12 34 00 00 00 05 01 03 02 00 2A, 11 bytes.
Bytes FakeModbusServer::frame(std::uint16_t transactionIdentifier, std::uint8_t unitIdentifier,
                              const Bytes& pdu) {
    const auto length = static_cast<std::uint16_t>(pdu.size() + 1);
    Bytes bytes(7 + pdu.size());
    bytes[0] = static_cast<std::uint8_t>(transactionIdentifier >> 8);
    bytes[1] = static_cast<std::uint8_t>(transactionIdentifier & 0xFF);
    bytes[4] = static_cast<std::uint8_t>(length >> 8);
    bytes[5] = static_cast<std::uint8_t>(length & 0xFF);
    bytes[6] = unitIdentifier;
    std::copy(pdu.begin(), pdu.end(), bytes.begin() + 7);
    return bytes;
}

// A request too short to hold an identifier yields 0 for it instead of reading past its end, so a
// reply step can run before any request arrived.
Bytes FakeModbusServer::replyTo(const Bytes& request, const Bytes& pdu) {
    const std::uint16_t transaction =
        request.size() >= 2 ? static_cast<std::uint16_t>((request[0] << 8) | request[1]) : 0;
    const std::uint8_t unit = request.size() >= 7 ? request[6] : 0;
    return frame(transaction, unit, pdu);
}

// Shared by the acceptor, every worker and the test thread; pending, defaultScript, connections,
// released and stopping are read and written under mutex.
struct FakeModbusServer::State {
    // Mutable so const members such as waitForPeerClose and connection() can lock and wait.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Script> pending;
    Script defaultScript = Script().receiveRequest();
    std::vector<Connection> connections;
    // An index may be inserted before its connection reaches awaitRelease or even exists; the wait
    // only tests membership, so an early release is kept.
    std::set<std::size_t> released; // connections let past awaitRelease()
    bool stopping = false;

    int listener = -1;
    // The destructor writes one byte that nobody reads, so the pipe stays readable and every later
    // poll on it returns at once.
    int wakeRead = -1; // readable once the server stops
    int wakeWrite = -1;
    std::uint16_t port = 0;
    std::thread acceptor;
    std::vector<std::thread> workers;

    void acceptLoop();
    void serve(int fd, std::size_t index, Script script);

    // Waits until fd has the events or the server stops; false on stop or
    // when the limit (if any) passes.
    bool waitFor(int fd, short events, std::optional<Clock::time_point> until) const {
        // The remaining time is recomputed on each pass, so a retry after EINTR does not stretch
        // the limit: a limit 300 ms ahead with 120 ms gone polls for 180 ms.
        for (;;) {
            int timeout = -1;
            if (until) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*until - Clock::now());
                if (left.count() <= 0) {
                    return false;
                }
                timeout = static_cast<int>(left.count());
            }
            pollfd fds[2] = {{fd, events, 0}, {wakeRead, POLLIN, 0}};
            const int ready = ::poll(fds, fd < 0 ? 0 : 2, timeout);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            // The wake pipe is checked first, so a stop wins even when fd is ready at the same
            // time.
            if (fds[1].revents != 0) {
                return false;
            }
            // Hang-up and error flags also count as ready, so the caller's recv or accept sees the
            // close or failure; a timed-out poll loops back and returns false at the top.
            if (ready > 0 && fds[0].revents != 0) {
                return true;
            }
        }
    }

    // True only when the whole duration passed with the pipe silent; a stop or a poll error gives
    // false.
    bool sleepFor(std::chrono::milliseconds duration) const {
        pollfd fds[1] = {{wakeRead, POLLIN, 0}};
        return ::poll(fds, 1, static_cast<int>(duration.count())) == 0;
    }

    // Appends under the mutex because the test thread may copy the same Connection through
    // connection() at any time.
    void record(std::size_t index, const std::uint8_t* data, std::size_t size) {
        std::lock_guard lock(mutex);
        auto& received = connections[index].received;
        received.insert(received.end(), data, data + size);
    }
};

FakeModbusServer::FakeModbusServer(Family family)
    : m_state(std::make_unique<State>()) {
    auto& s = *m_state;
    int pipeFds[2];
    // The pipe is created before the acceptor starts so wakeRead is valid for its first poll.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2() failed");
    }
    s.wakeRead = pipeFds[0];
    s.wakeWrite = pipeFds[1];
    const bool ipv6 = family == Family::ipv6;
    s.listener = loopbackSocket(ipv6 ? AF_INET6 : AF_INET);
    const int yes = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Both addresses use port 0; only the one for the chosen family is passed to bind.
    const sockaddr_in address = loopbackAddress(0);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_addr = in6addr_loopback;
    const bool bound =
        ipv6
            ? ::bind(s.listener, reinterpret_cast<const sockaddr*>(&address6), sizeof address6) == 0
            : ::bind(s.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!bound || ::listen(s.listener, 64) != 0) {
        throw std::runtime_error(ipv6 ? "bind()/listen() on ::1 failed"
                                      : "bind()/listen() on 127.0.0.1 failed");
    }
    // Read after bind so port() reports the number the kernel picked.
    s.port = boundPort(s.listener);
    // The lambda captures a reference to State, whose address m_state keeps fixed for the server's
    // life.
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
}

FakeModbusServer::~FakeModbusServer() {
    auto& s = *m_state;
    {
        // Setting stopping under the lock and notifying wakes workers blocked in awaitRelease; the
        // pipe byte then ends every waitFor and sleepFor.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.changed.notify_all();
    }
    const char byte = 1;
    (void)!::write(s.wakeWrite, &byte, 1);
    // The acceptor is joined first so no worker is appended to workers while the loop below
    // iterates it.
    s.acceptor.join();
    for (auto& worker : s.workers) {
        worker.join();
    }
    ::close(s.listener);
    ::close(s.wakeRead);
    ::close(s.wakeWrite);
}

void FakeModbusServer::State::acceptLoop() {
    while (waitFor(listener, POLLIN, std::nullopt)) {
        // A failed accept is ignored and the loop waits for the next connection.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // One lock covers choosing the script, adding the record and starting the worker, so index
        // is the record's position in connections, the number tests pass to connection() and
        // release().
        std::lock_guard lock(mutex);
        // Each connection gets its own copy of defaultScript, so setDefaultScript only affects
        // connections accepted after it.
        Script script = defaultScript;
        if (!pending.empty()) {
            script = std::move(pending.front());
            pending.pop_front();
        }
        const std::size_t index = connections.size();
        connections.push_back(Connection{{}, {}, Clock::now(), std::nullopt, false});
        changed.notify_all();
        workers.emplace_back(
            [this, fd, index, script = std::move(script)] { serve(fd, index, script); });
    }
}

void FakeModbusServer::State::serve(int fd, std::size_t index, Script script) {
    // The last complete request frame, passed to every responder; empty until a receive step
    // completes.
    Bytes lastRequest;
    Bytes pendingInput; // received bytes not yet part of a complete request
    bool peerClosed = false;
    bool open = true;

    // Records the close time under the lock and notifies, which is what waitForPeerClose waits on.
    const auto markPeerClosed = [&] {
        peerClosed = true;
        std::lock_guard lock(mutex);
        connections[index].peerClosedAt = Clock::now();
        changed.notify_all();
    };
    // Reads what is there (waiting for it); false when the peer closed or on stop.
    const auto readSome = [&]() -> bool {
        // Once the peer closed, no further read is tried.
        if (peerClosed || !waitFor(fd, POLLIN, std::nullopt)) {
            return false;
        }
        std::uint8_t buffer[512];
        // A return of 0 (orderly close) and an error are both treated as the peer having closed.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            markPeerClosed();
            return false;
        }
        // Every byte goes to received at once, including parts of unfinished frames; only complete
        // frames reach requests.
        record(index, buffer, static_cast<std::size_t>(got));
        pendingInput.insert(pendingInput.end(), buffer, buffer + got);
        return true;
    };
    // False once the peer is gone.
    const auto sendAll = [&](const Bytes& bytes) {
        // Loops because send may take fewer bytes than asked; MSG_NOSIGNAL makes a send to a
        // closed peer fail instead of raising SIGPIPE.
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    // Disables Nagle's algorithm so each small write, such as one trickled byte, leaves at once
    // rather than being merged with the next.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);

    // After a close or reset step sets open to false, the remaining steps are skipped.
    for (const auto& step : script.steps) {
        if (!open) {
            break;
        }
        std::visit(
            [&](const auto& action) {
                using Action = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<Action, ReceiveRequest>) {
                    for (;;) {
                        // MBAP bytes 4 and 5 hold the count of bytes after them, so a frame is 6
                        // plus that count: a length of 6 means a 12-byte frame. Bytes past the
                        // frame stay in pendingInput, so two requests in one segment are taken by
                        // two receive steps.
                        if (pendingInput.size() >= 6) {
                            const std::size_t total =
                                6 + ((std::size_t(pendingInput[4]) << 8) | pendingInput[5]);
                            if (pendingInput.size() >= total) {
                                lastRequest.assign(pendingInput.begin(),
                                                   pendingInput.begin() + total);
                                pendingInput.erase(pendingInput.begin(),
                                                   pendingInput.begin() + total);
                                std::lock_guard lock(mutex);
                                connections[index].requests.push_back(lastRequest);
                                return;
                            }
                        }
                        // If the peer closes or the server stops before a whole frame arrives, the
                        // step ends with lastRequest and requests unchanged.
                        if (!readSome()) {
                            return;
                        }
                    }
                } else if constexpr (std::is_same_v<Action, SendComputed>) {
                    (void)sendAll(action.responder(lastRequest));
                } else if constexpr (std::is_same_v<Action, Trickle>) {
                    // A failed send or a stop ends the trickle early; the gap is also slept after
                    // the last byte.
                    for (const std::uint8_t byte : action.responder(lastRequest)) {
                        if (!sendAll(Bytes{byte}) || !sleepFor(action.gap)) {
                            return;
                        }
                    }
                } else if constexpr (std::is_same_v<Action, Pause>) {
                    // The stop result is ignored here; later steps that poll see the pipe at once.
                    sleepFor(action.duration);
                } else if constexpr (std::is_same_v<Action, AwaitRelease>) {
                    std::unique_lock lock(mutex);
                    // The predicate also tests stopping, so a stop frees every waiting connection;
                    // release() and the destructor both notify under this mutex.
                    changed.wait(lock, [&] { return stopping || released.contains(index); });
                } else if constexpr (std::is_same_v<Action, Close>) {
                    ::shutdown(fd, SHUT_WR);
                    // SHUT_WR only ends sending, so the socket can still read and the code after
                    // the loop still sees the client's close.
                    open = false;
                } else if constexpr (std::is_same_v<Action, Reset>) {
                    // Linger on with zero time makes close send RST and drop unsent data.
                    const linger abortive{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                    ::close(fd);
                    open = false;
                    peerClosed = true; // nothing more to observe on a reset socket
                    std::lock_guard lock(mutex);
                    connections[index].resetByServer = true;
                    changed.notify_all();
                }
            },
            step->action);
    }
    // Keep the connection until the client closes it, to see that it does.
    if (!peerClosed) {
        // Drains and records whatever the client still sends until it closes, an error occurs or
        // the server stops.
        while (readSome()) {
        }
    }
    // Only a reset step has both open false and peerClosed true, and it already closed fd; every
    // other path closes it here.
    if (open || !peerClosed) {
        ::close(fd);
    }
}

std::uint16_t FakeModbusServer::port() const {
    return m_state->port;
}

void FakeModbusServer::setDefaultScript(Script script) {
    std::lock_guard lock(m_state->mutex);
    m_state->defaultScript = std::move(script);
}

// Queued scripts are taken by the acceptor in order, one per new connection.
void FakeModbusServer::addConnectionScript(Script script) {
    std::lock_guard lock(m_state->mutex);
    m_state->pending.push_back(std::move(script));
}

void FakeModbusServer::release(std::size_t index) {
    std::lock_guard lock(m_state->mutex);
    m_state->released.insert(index);
    m_state->changed.notify_all();
}

std::size_t FakeModbusServer::connectionCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->connections.size();
}

FakeModbusServer::Connection FakeModbusServer::connection(std::size_t index) const {
    std::lock_guard lock(m_state->mutex);
    // An unknown index gives a default Connection: no requests, no bytes, an epoch acceptedAt and
    // no close time.
    if (index >= m_state->connections.size()) {
        return {};
    }
    return m_state->connections[index];
}

bool FakeModbusServer::waitForPeerClose(std::size_t index, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_state->mutex);
    // When the limit passes, wait_for returns the predicate's value, so a connection that does not
    // exist yet gives false until the acceptor adds it and notifies.
    return m_state->changed.wait_for(lock, limit, [&] {
        return index < m_state->connections.size() &&
               (m_state->connections[index].peerClosedAt.has_value() ||
                m_state->connections[index].resetByServer);
    });
}

// With a backlog of 0 the kernel accepts only a few pending connections, so a handful of fillers
// fills the queue; if bind or listen fails, port stays 0 and stalled() false.
FullBacklogListener::FullBacklogListener() {
    m_listener = loopbackSocket();
    const sockaddr_in any = loopbackAddress(0);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(m_listener, 0) != 0) {
        return;
    }
    m_port = boundPort(m_listener);
    const sockaddr_in target = loopbackAddress(m_port);
    // Connect until one attempt hangs: from then on the queue is full.
    for (int attempt = 0; attempt < 16 && !m_stalled; ++attempt) {
        // Nonblocking, so an attempt the full queue leaves unanswered returns EINPROGRESS instead
        // of blocking; an attempt that completes at once means room remained.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Every filler stays open until the destructor, which keeps the queue full.
        m_fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            continue;
        }
        // Any other error ends filling with m_stalled still false.
        if (errno != EINPROGRESS) {
            break;
        }
        pollfd pfd{fd, POLLOUT, 0};
        // Not writable within 200 ms means the handshake is hanging, which marks the queue full
        // and ends the loop; at most 16 attempts are made.
        m_stalled = ::poll(&pfd, 1, 200) == 0;
    }
}

FullBacklogListener::~FullBacklogListener() {
    for (const int fd : m_fillers) {
        ::close(fd);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

std::uint16_t unusedLoopbackPort() {
    const int fd = loopbackSocket();
    const sockaddr_in address = loopbackAddress(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const std::uint16_t port = boundPort(fd);
    ::close(fd); // bound but never listening: nothing accepts on it now
    return port;
}

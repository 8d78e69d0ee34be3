#include "modbus/ModbusTCPClient.h"

#include "modbus/ClientSocket.h"
#include "modbus/ModbusTCPCodec.h"
#include "modbus/TransactionWait.h"

#include <QDeadlineTimer>
#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Outcome = TransactionWait::Outcome;
using Attempt = ClientSocket::Attempt;

const std::string closedEarlyText = "Connection closed before the complete response was received.";

ModbusTCPResult connectionFailed(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::ConnectionFailed{std::move(text)}};
}
ModbusTCPResult invalidResponse(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::InvalidResponse{std::move(text)}};
}
const ModbusTCPResult cancelled{ModbusTCPResult::Cancelled{}};

// A failure or time-out that arrives while a stop has been requested counts
// as the cancellation.
ModbusTCPResult failure(const TransactionWait& wait, std::string text) {
    return wait.stopRequested() ? cancelled : connectionFailed(std::move(text));
}
ModbusTCPResult resultOfWait(Outcome outcome, const TransactionWait& wait) {
    if (outcome == Outcome::cancelled || wait.stopRequested()) {
        return cancelled;
    }
    return ModbusTCPResult{ModbusTCPResult::Timeout{}};
}

QDeadlineTimer deadlineAfter(double seconds) {
    // Negative and NaN mean no time at all; whole milliseconds, capped far out.
    const double milliseconds = std::max(0.0, seconds * 1000.0);
    const auto whole = milliseconds >= 1e15 ? qint64(1e15) : static_cast<qint64>(milliseconds);
    return QDeadlineTimer(whole, Qt::PreciseTimer);
}

// What follows lives outside the transaction's coroutine: whatever the
// coroutine holds goes into its frame, which is allocated per transaction and
// is cheapest kept small.

// The addresses of a lookup's answer that a socket can connect to, in order.
std::vector<ClientSocket::Address> connectableAddresses(const QHostInfo& info, std::uint16_t port) {
    std::vector<ClientSocket::Address> result;
    for (const QHostAddress& address : info.addresses()) {
        if (auto usable = ClientSocket::Address::fromHostAddress(address, port)) {
            result.push_back(*usable);
        }
    }
    return result;
}

// The result that a whole answer frame gives.
ModbusTCPResult resultOfAnswer(std::vector<std::uint8_t> frame, const ModbusTCPRequest& request,
                               std::uint16_t transactionIdentifier) {
    auto decoded = ModbusTCPCodec::decode(std::move(frame), request, transactionIdentifier);
    if (const auto* error = std::get_if<ModbusTCPCodecError>(&decoded)) {
        return invalidResponse("Invalid Modbus TCP response: " + std::string(toString(*error)));
    }
    auto& response = std::get<ModbusTCPResponse>(decoded);
    if (const auto code = response.exceptionCode()) {
        return ModbusTCPResult{ModbusTCPResult::Exception{std::move(response), *code}};
    }
    return ModbusTCPResult{ModbusTCPResult::Success{std::move(response)}};
}

// One whole transaction. Everything it uses is owned by its frame (passed by
// value), because a task keeps running when its caller drops it. Each step is
// tried at once; only one that would block waits, for the socket's next
// notice, under its phase's deadline and the stop token. Nothing is thrown
// out of it: an exception (only a failed allocation can raise one) becomes a
// result like every other failure.
QCoro::Task<ModbusTCPResult> runTransaction(ModbusTCPClientConfiguration configuration,
                                            ModbusTCPRequest request,
                                            std::uint16_t transactionIdentifier,
                                            std::stop_token stop) {
    try {
        auto encoded = ModbusTCPCodec::encode(request, transactionIdentifier);
        if (const auto* error = std::get_if<ModbusTCPCodecError>(&encoded)) {
            co_return invalidResponse("Unable to encode request: " + std::string(toString(*error)));
        }
        const auto& requestFrame = std::get<std::vector<std::uint8_t>>(encoded);

        if (request.endpoint.host.empty() || request.endpoint.port == 0) {
            co_return connectionFailed("Invalid TCP endpoint.");
        }
        if (stop.stop_requested()) {
            co_return cancelled;
        }
        TransactionWait wait(std::move(stop));

        // Connecting: the connection time-out runs from the start of the attempt,
        // a host name's lookup included. An address literal needs no lookup; a
        // name's addresses are tried in turn until one connects.
        const QDeadlineTimer connectDeadline = deadlineAfter(configuration.connectionTimeout);
        const std::optional<ClientSocket::Address> literal =
            ClientSocket::Address::fromLiteral(request.endpoint.host, request.endpoint.port);
        std::vector<ClientSocket::Address> resolved;
        if (!literal) {
            const QString host = QString::fromStdString(request.endpoint.host);
            if (const Outcome outcome = co_await wait.lookup(host, connectDeadline);
                outcome != Outcome::ready) {
                co_return resultOfWait(outcome, wait);
            }
            resolved = connectableAddresses(wait.hostInfo(), request.endpoint.port);
            if (resolved.empty()) {
                co_return failure(wait, "Host not found");
            }
        }
        const std::span<const ClientSocket::Address> addresses =
            literal ? std::span(&*literal, 1) : std::span<const ClientSocket::Address>(resolved);
        ClientSocket socket;
        Attempt attempt;
        // Exchanging: one deadline from before the send over the send and both
        // reads; it starts when the request goes out.
        QDeadlineTimer responseDeadline;
        bool connected = false;
        for (std::size_t next = 0; next < addresses.size(); ++next) {
            wait.unwatchSocket();
            attempt = socket.connect(addresses[next]);
            connected = attempt.status == Attempt::done;
            if (attempt.status == Attempt::wouldBlock) {
                // One turn of the event loop first: a connection on loopback or a
                // fast link is made by then, and nothing is sent before the loop
                // has had its say.
                if (const Outcome outcome = co_await wait.nextTurn(); outcome != Outcome::ready) {
                    co_return resultOfWait(outcome, wait);
                }
            }
            // The send also tells how the attempt stands: the request goes out
            // only on a connection that is made, and an attempt that was turned
            // down reports why.
            for (std::size_t sent = 0;
                 attempt.status != Attempt::failed && sent < requestFrame.size();) {
                // Nothing may be sent once a stop is requested, one that came
                // while the connection was being made included.
                if (wait.stopRequested()) {
                    co_return cancelled;
                }
                if (sent == 0) {
                    responseDeadline = deadlineAfter(configuration.responseTimeout);
                }
                attempt = socket.send(requestFrame.data() + sent, requestFrame.size() - sent);
                if (attempt.status == Attempt::done) {
                    sent += attempt.count;
                    connected = true;
                } else if (attempt.status == Attempt::wouldBlock) {
                    if (!wait.watchesSocket() && !wait.watchSocket(socket.descriptor(), true)) {
                        attempt = {Attempt::failed, errno, 0};
                    } else if (const Outcome outcome = co_await wait.socketActivity(
                                   connected ? responseDeadline : connectDeadline);
                               outcome != Outcome::ready) {
                        co_return resultOfWait(outcome, wait);
                    }
                }
            }
            if (attempt.status != Attempt::failed) {
                break;
            }
            // A connection that was made and then closed or reset is the peer
            // going; any other error turned the attempt down: try the next address.
            if (connected || ClientSocket::isClosedByPeer(attempt.error)) {
                co_return failure(wait, ClientSocket::sendErrorText(attempt.error));
            }
        }
        if (attempt.status == Attempt::failed) {
            co_return failure(wait, ClientSocket::connectErrorText(attempt.error));
        }

        // Each read takes what has arrived, up to the longest frame, so a whole
        // answer usually comes in one read; bytes beyond the frame are dropped
        // with the connection, as they would be unread. A read that finds
        // nothing watches the socket (watching reports what is there already)
        // and, the first time, lets the event loop take one turn before it
        // waits for a notice: an answer on loopback or a fast link is there by
        // then, and its notice comes in that turn, so no read is spent on
        // finding the socket still empty.
        std::vector<std::uint8_t> frame(ModbusTCPCodec::maximumFrameLength);
        std::size_t filled = 0;
        std::size_t end = 0;                   // the frame's length, once the header has told it
        bool turnTaken = wait.watchesSocket(); // a watched socket waits for its notices
        while (end == 0 || filled < end) {
            attempt = socket.receive(frame.data() + filled, frame.size() - filled);
            if (attempt.status == Attempt::wouldBlock) {
                if (!wait.watchesSocket() && !wait.watchSocket(socket.descriptor(), false)) {
                    co_return failure(wait, ClientSocket::receiveErrorText(errno));
                }
                if (!std::exchange(turnTaken, true)) {
                    if (const Outcome outcome = co_await wait.nextTurn();
                        outcome != Outcome::ready) {
                        co_return resultOfWait(outcome, wait);
                    }
                }
                if (const Outcome outcome = co_await wait.socketActivity(responseDeadline);
                    outcome != Outcome::ready) {
                    co_return resultOfWait(outcome, wait);
                }
                continue;
            }
            // A reset by the peer ends the answer as a close does.
            if (attempt.status == Attempt::failed) {
                co_return failure(wait, attempt.error == ECONNRESET
                                            ? closedEarlyText
                                            : ClientSocket::receiveErrorText(attempt.error));
            }
            if (attempt.count == 0) {
                co_return failure(wait, closedEarlyText);
            }
            filled += attempt.count;
            if (end == 0 && filled >= ModbusTCPCodec::headerLength) {
                // The length field decides how much more to read; a value outside
                // the protocol's range ends the exchange without reading on.
                const unsigned length = (unsigned(frame[4]) << 8) | frame[5];
                if (length < ModbusTCPCodec::minimumLengthField ||
                    length > ModbusTCPCodec::maximumLengthField) {
                    co_return invalidResponse("Invalid MBAP Length field: " +
                                              std::to_string(length));
                }
                end = ModbusTCPCodec::headerLength + length;
            }
        }
        frame.resize(end);
        socket.close();
        co_return resultOfAnswer(std::move(frame), request, transactionIdentifier);
    } catch (const std::exception& error) {
        co_return connectionFailed(std::string("Unexpected network error: ") + error.what());
    }
}

} // namespace

ModbusTCPClient::ModbusTCPClient(ModbusTCPClientConfiguration configuration,
                                 std::uint16_t lastTransactionIdentifier)
    : m_configuration(configuration)
    , m_lastTransactionIdentifier(lastTransactionIdentifier) {}

QCoro::Task<ModbusTCPResult> ModbusTCPClient::performTransaction(ModbusTCPRequest request,
                                                                 std::stop_token stop) {
    // The counter advances before anything can fail, wrapping from 65535 to 0.
    const auto transactionIdentifier = static_cast<std::uint16_t>(m_lastTransactionIdentifier + 1);
    m_lastTransactionIdentifier = transactionIdentifier;
    return runTransaction(m_configuration, std::move(request), transactionIdentifier,
                          std::move(stop));
}

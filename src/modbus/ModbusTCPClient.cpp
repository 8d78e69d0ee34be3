#include "modbus/ModbusTCPClient.h"

#include "modbus/EventLoopResumer.h"
#include "modbus/ModbusTCPCodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimerEvent>

#include <climits>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// How one wait on the socket ended.
enum class WaitOutcome { ready, closed, failed, timedOut, cancelled };
enum class WaitKind { connect, send, readSome };

// One transaction's socket and the single wait on it that may be pending. A
// wait settles exactly once, on the socket's signal, the phase's deadline or
// a stop request: it stops its deadline timer and leaves the waiting state
// before it aborts the socket, so the signals abort() emits find nothing to
// decide, and the coroutine is resumed later from the event loop.
class SocketChannel final : public QObject {
public:
    explicit SocketChannel(std::stop_token stop)
        : m_stop(std::move(stop)) {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        connect(&m_socket, &QAbstractSocket::connected, this, [this] {
            if (m_waiting && m_kind == WaitKind::connect) {
                settle(WaitOutcome::ready);
            }
        });
        connect(&m_socket, &QAbstractSocket::bytesWritten, this, [this] {
            if (m_waiting && m_kind == WaitKind::send && m_socket.bytesToWrite() == 0) {
                settle(WaitOutcome::ready);
            }
        });
        // An unbuffered socket signals readyRead once until the next read; one
        // that comes while nothing waits for it (a close right after
        // connecting, before the request is written) is kept for the read.
        connect(&m_socket, &QIODevice::readyRead, this, [this] {
            if (m_waiting && m_kind == WaitKind::readSome) {
                settle(WaitOutcome::ready);
            } else {
                m_readableUnnoticed = true;
            }
        });
        connect(&m_socket, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { onError(error); });
        connect(&m_socket, &QAbstractSocket::disconnected, this, [this] {
            if (m_waiting) {
                settle(m_kind == WaitKind::readSome ? WaitOutcome::closed : WaitOutcome::failed,
                       m_socket.errorString());
            }
        });
        // A stop may be requested on any thread: only post to our thread here.
        m_stopCallback.emplace(m_stop, StopRelay{this});
    }

    ~SocketChannel() override {
        // Waits for a stop callback running on another thread; then nothing
        // of ours hears the signals of the socket's teardown.
        m_stopCallback.reset();
        QObject::disconnect(&m_socket, nullptr, this, nullptr);
    }

    QTcpSocket& socket() { return m_socket; }
    const std::stop_token& stopToken() const { return m_stop; }
    const QString& errorText() const { return m_errorText; }

    // For the awaiters: true when the outcome is known without waiting.
    bool decided(WaitKind kind, const QDeadlineTimer& deadline) {
        m_errorText.clear();
        if (m_stop.stop_requested()) {
            return decide(WaitOutcome::cancelled);
        }
        const QAbstractSocket::SocketState state = m_socket.state();
        switch (kind) {
        case WaitKind::connect:
            if (state == QAbstractSocket::ConnectedState) {
                return decide(WaitOutcome::ready);
            }
            if (state == QAbstractSocket::UnconnectedState) {
                m_errorText = m_socket.errorString();
                return decide(WaitOutcome::failed);
            }
            break;
        case WaitKind::send:
            if (state != QAbstractSocket::ConnectedState) {
                m_errorText = m_socket.errorString();
                return decide(WaitOutcome::failed);
            }
            if (m_socket.bytesToWrite() == 0) {
                return decide(WaitOutcome::ready);
            }
            break;
        case WaitKind::readSome:
            // A close shows no bytes available, yet it is readable: the read finds it.
            if (std::exchange(m_readableUnnoticed, false) || m_socket.bytesAvailable() > 0) {
                return decide(WaitOutcome::ready);
            }
            if (state != QAbstractSocket::ConnectedState) {
                m_errorText = m_socket.errorString();
                return decide(closedOrFailed(m_socket.error()));
            }
            break;
        }
        if (deadline.hasExpired()) {
            return decide(WaitOutcome::timedOut);
        }
        return false;
    }

    void suspend(WaitKind kind, const QDeadlineTimer& deadline, std::coroutine_handle<> handle) {
        m_waiting = true;
        m_kind = kind;
        m_handle = handle;
        m_deadline = deadline;
        startDeadlineTimer();
    }

    WaitOutcome outcome() const { return m_outcome; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != m_deadlineTimer) {
            return;
        }
        killTimer(m_deadlineTimer);
        m_deadlineTimer = 0;
        if (!m_deadline.hasExpired()) {
            startDeadlineTimer(); // a deadline beyond one timer's range
            return;
        }
        if (m_waiting) {
            settle(WaitOutcome::timedOut);
        }
    }

    bool event(QEvent* event) override {
        if (event->type() == stopEventType()) {
            if (m_waiting) {
                settle(WaitOutcome::cancelled);
            }
            return true;
        }
        return QObject::event(event);
    }

private:
    struct StopRelay {
        SocketChannel* channel;
        void operator()() noexcept {
            QCoreApplication::postEvent(channel, new QEvent(stopEventType()));
        }
    };

    static QEvent::Type stopEventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // A reset by the peer is a close to Qt as well (RemoteHostClosedError).
    static WaitOutcome closedOrFailed(QAbstractSocket::SocketError error) {
        return error == QAbstractSocket::RemoteHostClosedError ||
                       error == QAbstractSocket::UnknownSocketError
                   ? WaitOutcome::closed
                   : WaitOutcome::failed;
    }

    bool decide(WaitOutcome outcome) {
        m_outcome = outcome;
        return true;
    }

    void startDeadlineTimer() {
        const qint64 remaining = std::clamp<qint64>(m_deadline.remainingTime(), 0, INT_MAX);
        m_deadlineTimer = startTimer(std::chrono::milliseconds(remaining), Qt::PreciseTimer);
    }

    void onError(QAbstractSocket::SocketError error) {
        if (!m_waiting) {
            return;
        }
        switch (m_kind) {
        case WaitKind::connect:
            // Qt reports an attempt it gives up on (refused, host not found,
            // network unreachable) by leaving the connecting states. Its own
            // connect timer (30 s) only matters for longer time-outs of ours,
            // and then it is the time-out it is.
            if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                settle(error == QAbstractSocket::SocketTimeoutError ? WaitOutcome::timedOut
                                                                    : WaitOutcome::failed,
                       m_socket.errorString());
            }
            break;
        case WaitKind::send:
            settle(WaitOutcome::failed, m_socket.errorString());
            break;
        case WaitKind::readSome:
            settle(closedOrFailed(error), m_socket.errorString());
            break;
        }
    }

    void settle(WaitOutcome outcome, const QString& errorText = {}) {
        m_waiting = false;
        m_outcome = outcome;
        m_errorText = errorText;
        if (m_deadlineTimer != 0) {
            killTimer(m_deadlineTimer);
            m_deadlineTimer = 0;
        }
        if (outcome == WaitOutcome::timedOut || outcome == WaitOutcome::cancelled) {
            m_socket.abort();
        }
        EventLoopResumer::resumeSoon(std::exchange(m_handle, {}));
    }

    QTcpSocket m_socket;
    std::stop_token m_stop;
    bool m_waiting = false;
    bool m_readableUnnoticed = false;
    WaitKind m_kind = WaitKind::connect;
    std::coroutine_handle<> m_handle;
    QDeadlineTimer m_deadline;
    int m_deadlineTimer = 0;
    WaitOutcome m_outcome = WaitOutcome::ready;
    QString m_errorText;
    // Declared last: destroyed (in ~SocketChannel) before anything it posts to.
    std::optional<std::stop_callback<StopRelay>> m_stopCallback;
};

// The three waits of a transaction, each bound to its phase's deadline and the
// transaction's stop token.
template <WaitKind Kind> class ChannelWait {
public:
    ChannelWait(SocketChannel& channel, QDeadlineTimer deadline)
        : m_channel(channel)
        , m_deadline(deadline) {}
    bool await_ready() { return m_channel.decided(Kind, m_deadline); }
    void await_suspend(std::coroutine_handle<> handle) {
        m_channel.suspend(Kind, m_deadline, handle);
    }
    WaitOutcome await_resume() { return m_channel.outcome(); }

private:
    SocketChannel& m_channel;
    QDeadlineTimer m_deadline;
};

// Until a connection attempt already started is ready or has failed.
using ConnectWait = ChannelWait<WaitKind::connect>;
// Until everything written has been handed to the system.
using SendWait = ChannelWait<WaitKind::send>;
// Until at least one byte can be read, or the peer has closed.
using ReadSomeWait = ChannelWait<WaitKind::readSome>;

const std::string closedEarlyText = "Connection closed before the complete response was received.";

ModbusTCPResult connectionFailed(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::ConnectionFailed{std::move(text)}};
}
ModbusTCPResult invalidResponse(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::InvalidResponse{std::move(text)}};
}

// The result of a wait that did not end ready. A failure or time-out that
// arrives while a stop has been requested counts as the cancellation.
ModbusTCPResult resultOfWait(WaitOutcome outcome, SocketChannel& channel) {
    if (outcome == WaitOutcome::cancelled || channel.stopToken().stop_requested()) {
        return ModbusTCPResult{ModbusTCPResult::Cancelled{}};
    }
    switch (outcome) {
    case WaitOutcome::timedOut:
        return ModbusTCPResult{ModbusTCPResult::Timeout{}};
    case WaitOutcome::closed:
        return connectionFailed(closedEarlyText);
    default: {
        const QString& text =
            channel.errorText().isEmpty() ? channel.socket().errorString() : channel.errorText();
        return connectionFailed(text.toStdString());
    }
    }
}

QDeadlineTimer deadlineAfter(double seconds) {
    // Negative and NaN mean no time at all; whole milliseconds, capped far out.
    const double milliseconds = std::max(0.0, seconds * 1000.0);
    const auto whole = milliseconds >= 1e15 ? qint64(1e15) : static_cast<qint64>(milliseconds);
    return QDeadlineTimer(whole, Qt::PreciseTimer);
}

// One whole transaction. Everything it uses is owned by its frame (passed by
// value), because a task keeps running when its caller drops it.
QCoro::Task<ModbusTCPResult> runTransaction(ModbusTCPClientConfiguration configuration,
                                            ModbusTCPRequest request,
                                            std::uint16_t transactionIdentifier,
                                            std::stop_token stop) {
    auto encoded = ModbusTCPCodec::encode(request, transactionIdentifier);
    if (const auto* error = std::get_if<ModbusTCPCodecError>(&encoded)) {
        co_return invalidResponse("Unable to encode request: " + std::string(toString(*error)));
    }
    const auto& requestFrame = std::get<std::vector<std::uint8_t>>(encoded);

    if (request.endpoint.host.empty() || request.endpoint.port == 0) {
        co_return connectionFailed("Invalid TCP endpoint.");
    }
    if (stop.stop_requested()) {
        co_return ModbusTCPResult{ModbusTCPResult::Cancelled{}};
    }

    // Destroying the channel closes the connection on every way out.
    SocketChannel channel(std::move(stop));
    QTcpSocket& socket = channel.socket();

    // Connecting: the connection time-out runs from the start of the attempt.
    // Unbuffered: requests and answers go straight between the system and us.
    const QDeadlineTimer connectDeadline = deadlineAfter(configuration.connectionTimeout);
    socket.connectToHost(QString::fromStdString(request.endpoint.host), request.endpoint.port,
                         QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (const WaitOutcome outcome = co_await ConnectWait(channel, connectDeadline);
        outcome != WaitOutcome::ready) {
        co_return resultOfWait(outcome, channel);
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Exchanging: one deadline from before the send over the send and both reads.
    const QDeadlineTimer responseDeadline = deadlineAfter(configuration.responseTimeout);
    // A stop that came while the connection was being handed over is not
    // waited on: nothing may be sent once it is requested.
    if (channel.stopToken().stop_requested()) {
        co_return ModbusTCPResult{ModbusTCPResult::Cancelled{}};
    }
    if (socket.write(reinterpret_cast<const char*>(requestFrame.data()),
                     static_cast<qint64>(requestFrame.size())) < 0) {
        if (channel.stopToken().stop_requested()) {
            co_return ModbusTCPResult{ModbusTCPResult::Cancelled{}};
        }
        co_return connectionFailed(socket.errorString().toStdString());
    }
    if (const WaitOutcome outcome = co_await SendWait(channel, responseDeadline);
        outcome != WaitOutcome::ready) {
        co_return resultOfWait(outcome, channel);
    }

    // Each read takes what has arrived, up to the longest frame, so a whole
    // answer usually comes in one read; bytes beyond the frame are dropped
    // with the connection, as they would be unread.
    std::vector<std::uint8_t> frame(ModbusTCPCodec::maximumFrameLength);
    std::size_t filled = 0;
    std::size_t end = 0; // the frame's length, once the header has told it
    while (end == 0 || filled < end) {
        const WaitOutcome outcome = co_await ReadSomeWait(channel, responseDeadline);
        // After a close, what the peer sent before it is still to be read.
        if (outcome != WaitOutcome::ready &&
            !(outcome == WaitOutcome::closed && socket.bytesAvailable() > 0)) {
            co_return resultOfWait(outcome, channel);
        }
        const qint64 read = socket.read(reinterpret_cast<char*>(frame.data() + filled),
                                        static_cast<qint64>(frame.size() - filled));
        if (read > 0) {
            filled += static_cast<std::size_t>(read);
        } else if (outcome == WaitOutcome::closed) {
            co_return resultOfWait(outcome, channel); // nothing left after all
        } else if (read == 0 && socket.state() == QAbstractSocket::ConnectedState) {
            // Reported readable, yet nothing came and the connection is open.
            co_return channel.stopToken().stop_requested()
                ? ModbusTCPResult{ModbusTCPResult::Cancelled{}}
                : connectionFailed("No data received while waiting for the response.");
        }
        if (end == 0 && filled >= ModbusTCPCodec::headerLength) {
            // The length field decides how much more to read; a value outside
            // the protocol's range ends the exchange without reading on.
            const unsigned length = (unsigned(frame[4]) << 8) | frame[5];
            if (length < ModbusTCPCodec::minimumLengthField ||
                length > ModbusTCPCodec::maximumLengthField) {
                co_return invalidResponse("Invalid MBAP Length field: " + std::to_string(length));
            }
            end = ModbusTCPCodec::headerLength + length;
        }
    }
    frame.resize(end);

    auto decoded = ModbusTCPCodec::decode(std::move(frame), request, transactionIdentifier);
    if (const auto* error = std::get_if<ModbusTCPCodecError>(&decoded)) {
        co_return invalidResponse("Invalid Modbus TCP response: " + std::string(toString(*error)));
    }
    auto& response = std::get<ModbusTCPResponse>(decoded);
    if (const auto code = response.exceptionCode()) {
        co_return ModbusTCPResult{ModbusTCPResult::Exception{std::move(response), *code}};
    }
    co_return ModbusTCPResult{ModbusTCPResult::Success{std::move(response)}};
}

// Nothing is thrown out of a transaction: an exception (only a failed
// allocation can raise one) becomes a result like every other failure.
QCoro::Task<ModbusTCPResult> withoutExceptions(QCoro::Task<ModbusTCPResult> transaction) {
    try {
        co_return co_await std::move(transaction);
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
    return withoutExceptions(runTransaction(m_configuration, std::move(request),
                                            transactionIdentifier, std::move(stop)));
}

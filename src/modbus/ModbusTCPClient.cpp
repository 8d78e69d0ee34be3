#include "modbus/ModbusTCPClient.h"

#include "modbus/ModbusTCPCodec.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// clang 14 cannot emit the coverage tables of the fuzz build for a coroutine's
// split parts ("Cannot represent a difference across sections"); no fuzzer
// runs the transaction, so it goes without coverage instrumentation there.
#if defined(__clang__)
#define MQ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define MQ_NO_COVERAGE
#endif

namespace {

// How one wait on the socket ended.
enum class WaitOutcome { ready, closed, failed, timedOut, cancelled };

// The common part of the three socket waits (connect, send, read some): it
// resumes the coroutine exactly once, always from the event loop through a
// queued call, when the socket reports what the wait is for, the phase's
// deadline passes or a stop is requested. Settling disconnects the wait's
// signals and stops its timer before it aborts the socket, so the signals that
// abort() emits reach nothing of ours.
class SocketWait {
public:
    SocketWait(QTcpSocket* socket, QDeadlineTimer deadline, std::stop_token stop)
        : m_socket(socket)
        , m_deadline(deadline)
        , m_stop(std::move(stop)) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
    }
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    // Only the socket's own error text matters once a wait has failed.
    const QString& errorText() const { return m_errorText; }

protected:
    // Checks that need no waiting; true when the outcome is already known.
    bool decidedBeforeWaiting() {
        if (m_stop.stop_requested()) {
            m_outcome = WaitOutcome::cancelled;
            return true;
        }
        if (m_deadline.hasExpired()) {
            m_outcome = WaitOutcome::timedOut;
            return true;
        }
        return false;
    }

    void suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { settle(WaitOutcome::timedOut); });
        m_timer.start(std::chrono::milliseconds(std::max<qint64>(0, m_deadline.remainingTime())));
        // A stop may be requested on any thread: only post to our thread here.
        m_stopCallback.emplace(m_stop, StopRelay{this});
    }

    WaitOutcome finish() {
        // Waits for a stop callback running on another thread before the
        // timer (the target of its post) can go away.
        m_stopCallback.reset();
        return m_outcome;
    }

    void settle(WaitOutcome outcome, const QString& errorText = {}) {
        if (m_settled) {
            return;
        }
        m_settled = true;
        m_outcome = outcome;
        m_errorText = errorText;
        QObject::disconnect(m_socket, nullptr, &m_timer, nullptr);
        QObject::disconnect(&m_timer, nullptr, &m_timer, nullptr);
        m_timer.stop();
        if (outcome == WaitOutcome::timedOut || outcome == WaitOutcome::cancelled) {
            m_socket->abort();
        }
        QMetaObject::invokeMethod(
            &m_timer, [handle = m_handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    // Signals of the socket are connected with the timer as context, so that
    // settling can drop them all at once and nothing outlives the wait.
    QObject* context() { return &m_timer; }
    QTcpSocket* socket() const { return m_socket; }

    WaitOutcome m_outcome = WaitOutcome::ready;

private:
    struct StopRelay {
        SocketWait* wait;
        void operator()() noexcept {
            QMetaObject::invokeMethod(
                &wait->m_timer, [w = wait] { w->settle(WaitOutcome::cancelled); },
                Qt::QueuedConnection);
        }
    };

    QTcpSocket* m_socket;
    QDeadlineTimer m_deadline;
    std::stop_token m_stop;
    QTimer m_timer;
    QString m_errorText;
    std::coroutine_handle<> m_handle;
    bool m_settled = false;
    // Declared last: destroyed first, before the timer it posts to.
    std::optional<std::stop_callback<StopRelay>> m_stopCallback;
};

// Waits until a connection attempt already started is ready or has failed.
// Qt gives up on its own only for conditions it does not retry (refused, host
// not found, network unreachable); anything else runs into the deadline.
class ConnectWait : public SocketWait {
public:
    using SocketWait::SocketWait;

    bool await_ready() {
        if (decidedBeforeWaiting()) {
            return true;
        }
        return socketDecided();
    }
    void await_suspend(std::coroutine_handle<> handle) {
        QObject::connect(socket(), &QAbstractSocket::connected, context(),
                         [this] { settle(WaitOutcome::ready); });
        QObject::connect(socket(), &QAbstractSocket::errorOccurred, context(), [this] {
            if (socket()->state() == QAbstractSocket::UnconnectedState) {
                settle(WaitOutcome::failed, socket()->errorString());
            }
        });
        suspend(handle);
    }
    WaitOutcome await_resume() { return finish(); }

private:
    bool socketDecided() {
        switch (socket()->state()) {
        case QAbstractSocket::ConnectedState:
            m_outcome = WaitOutcome::ready;
            return true;
        case QAbstractSocket::UnconnectedState:
            m_outcome = WaitOutcome::failed;
            return true;
        default:
            return false;
        }
    }
};

// Waits until everything written to the socket has been handed to the system.
class SendWait : public SocketWait {
public:
    using SocketWait::SocketWait;

    bool await_ready() {
        if (decidedBeforeWaiting()) {
            return true;
        }
        if (socket()->state() != QAbstractSocket::ConnectedState) {
            m_outcome = WaitOutcome::failed;
            return true;
        }
        if (socket()->bytesToWrite() == 0) {
            m_outcome = WaitOutcome::ready;
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        QObject::connect(socket(), &QAbstractSocket::bytesWritten, context(), [this] {
            if (socket()->bytesToWrite() == 0) {
                settle(WaitOutcome::ready);
            }
        });
        QObject::connect(socket(), &QAbstractSocket::errorOccurred, context(),
                         [this] { settle(WaitOutcome::failed, socket()->errorString()); });
        QObject::connect(socket(), &QAbstractSocket::disconnected, context(),
                         [this] { settle(WaitOutcome::failed, socket()->errorString()); });
        suspend(handle);
    }
    WaitOutcome await_resume() { return finish(); }
};

// Waits until at least one byte can be read, or the peer has closed.
class ReadSomeWait : public SocketWait {
public:
    using SocketWait::SocketWait;

    bool await_ready() {
        if (decidedBeforeWaiting()) {
            return true;
        }
        if (socket()->bytesAvailable() > 0) {
            m_outcome = WaitOutcome::ready;
            return true;
        }
        if (socket()->state() != QAbstractSocket::ConnectedState) {
            m_outcome = closedOrFailed(socket()->error());
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        QObject::connect(socket(), &QIODevice::readyRead, context(),
                         [this] { settle(WaitOutcome::ready); });
        QObject::connect(socket(), &QAbstractSocket::errorOccurred, context(),
                         [this](QAbstractSocket::SocketError error) {
                             settle(closedOrFailed(error), socket()->errorString());
                         });
        QObject::connect(socket(), &QAbstractSocket::disconnected, context(),
                         [this] { settle(WaitOutcome::closed); });
        suspend(handle);
    }
    WaitOutcome await_resume() { return finish(); }

private:
    // A reset by the peer is a close to Qt as well (RemoteHostClosedError).
    static WaitOutcome closedOrFailed(QAbstractSocket::SocketError error) {
        return error == QAbstractSocket::RemoteHostClosedError ||
                       error == QAbstractSocket::UnknownSocketError
                   ? WaitOutcome::closed
                   : WaitOutcome::failed;
    }
};

// co_await through a pointer: the wait itself stays in place (its address is
// known to its signal connections and stop callback) however the compiler
// passes the awaiter around.
template <class Wait> struct Awaiting {
    Wait* wait;
    bool await_ready() { return wait->await_ready(); }
    void await_suspend(std::coroutine_handle<> handle) { wait->await_suspend(handle); }
    WaitOutcome await_resume() { return wait->await_resume(); }
};
template <class Wait> Awaiting<Wait> awaiting(Wait& wait) {
    return Awaiting<Wait>{&wait};
}

const std::string closedEarlyText = "Connection closed before the complete response was received.";

ModbusTCPResult connectionFailed(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::ConnectionFailed{std::move(text)}};
}
ModbusTCPResult invalidResponse(std::string text) {
    return ModbusTCPResult{ModbusTCPResult::InvalidResponse{std::move(text)}};
}

// The result of a wait that did not end ready. A failure or time-out that
// arrives while a stop has been requested counts as the cancellation.
ModbusTCPResult resultOfWait(WaitOutcome outcome, const SocketWait& wait, QTcpSocket& socket,
                             const std::stop_token& stop) {
    if (outcome == WaitOutcome::cancelled || stop.stop_requested()) {
        return ModbusTCPResult{ModbusTCPResult::Cancelled{}};
    }
    switch (outcome) {
    case WaitOutcome::timedOut:
        return ModbusTCPResult{ModbusTCPResult::Timeout{}};
    case WaitOutcome::closed:
        return connectionFailed(closedEarlyText);
    default: {
        const QString text = wait.errorText().isEmpty() ? socket.errorString() : wait.errorText();
        return connectionFailed(text.toStdString());
    }
    }
}

QDeadlineTimer deadlineAfter(double seconds) {
    const double milliseconds = std::max(0.0, seconds * 1000.0);
    // QDeadlineTimer takes whole milliseconds; huge values mean "no limit" in practice.
    const auto whole = milliseconds >= 1e15 ? qint64(1e15) : static_cast<qint64>(milliseconds);
    return QDeadlineTimer(whole, Qt::PreciseTimer);
}

// Reads into frame[filled, frame.size()) what the socket holds; never more.
void takeAvailable(QTcpSocket& socket, std::vector<std::uint8_t>& frame, std::size_t& filled) {
    const qint64 read = socket.read(reinterpret_cast<char*>(frame.data() + filled),
                                    static_cast<qint64>(frame.size() - filled));
    if (read > 0) {
        filled += static_cast<std::size_t>(read);
    }
}

// One whole transaction. Everything it uses is owned by its frame (passed by
// value), because a task keeps running when its caller drops it.
MQ_NO_COVERAGE QCoro::Task<ModbusTCPResult>
runTransaction(ModbusTCPClientConfiguration configuration, ModbusTCPRequest request,
               std::uint16_t transactionIdentifier, std::stop_token stop) {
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

    // Deleting the socket aborts the connection on every way out.
    const auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);

    // Connecting: the connection time-out runs from the start of the attempt.
    const QDeadlineTimer connectDeadline = deadlineAfter(configuration.connectionTimeout);
    socket->connectToHost(QString::fromStdString(request.endpoint.host), request.endpoint.port);
    {
        ConnectWait wait(socket.get(), connectDeadline, stop);
        const WaitOutcome outcome = co_await awaiting(wait);
        if (outcome != WaitOutcome::ready) {
            co_return resultOfWait(outcome, wait, *socket, stop);
        }
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Exchanging: one deadline from before the send over the send and both reads.
    const QDeadlineTimer responseDeadline = deadlineAfter(configuration.responseTimeout);
    socket->write(reinterpret_cast<const char*>(requestFrame.data()),
                  static_cast<qint64>(requestFrame.size()));
    socket->flush();
    {
        SendWait wait(socket.get(), responseDeadline, stop);
        const WaitOutcome outcome = co_await awaiting(wait);
        if (outcome != WaitOutcome::ready) {
            co_return resultOfWait(outcome, wait, *socket, stop);
        }
    }

    std::vector<std::uint8_t> frame(ModbusTCPCodec::headerLength);
    std::size_t filled = 0;
    bool headerChecked = false;
    while (filled < frame.size()) {
        takeAvailable(*socket, frame, filled);
        if (filled == frame.size() && !headerChecked) {
            // The length field decides how much more to read; a value outside
            // the protocol's range ends the exchange without reading on.
            const unsigned length = (unsigned(frame[4]) << 8) | frame[5];
            if (length < ModbusTCPCodec::minimumLengthField ||
                length > ModbusTCPCodec::maximumLengthField) {
                co_return invalidResponse("Invalid MBAP Length field: " + std::to_string(length));
            }
            headerChecked = true;
            frame.resize(ModbusTCPCodec::headerLength + length);
            continue;
        }
        if (filled == frame.size()) {
            break;
        }
        ReadSomeWait wait(socket.get(), responseDeadline, stop);
        const WaitOutcome outcome = co_await awaiting(wait);
        if (outcome == WaitOutcome::closed && socket->bytesAvailable() > 0) {
            continue; // the peer closed after sending: take what was buffered first
        }
        if (outcome != WaitOutcome::ready) {
            co_return resultOfWait(outcome, wait, *socket, stop);
        }
    }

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

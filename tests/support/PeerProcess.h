// A test peer run as a child process: it is given its arguments and, if any,
// one input on its stdin, and it reports the port it listens on as a line
// "PORT <n>" on stdout. Closing its stdin ends it; stop() (and the
// destructor) kill it when it does not go at once. Its stderr is passed on.
//
//     PeerProcess peer;
//     if (!peer.start(program, arguments, {}, 10s, "the server")) ... peer.errorText()
//     ModbusTCPEndpoint endpoint{"127.0.0.1", peer.port(), 1};
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class QProcess;

class PeerProcess {
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Stops a peer already running, then blocks (up to `limit`) until the new
    // one reports its port. False with errorText() when it cannot be started
    // or reports no port in time; `name` says which peer in that text.
    bool start(const QString& program, const QStringList& arguments, const QByteArray& input,
               std::chrono::milliseconds limit, const std::string& name);
    std::uint16_t port() const { return m_port; }
    bool running() const;
    void stop();
    const std::string& errorText() const { return m_errorText; }

private:
    std::unique_ptr<QProcess> m_process;
    std::uint16_t m_port = 0;
    std::string m_errorText;
};

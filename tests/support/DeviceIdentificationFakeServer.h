// A scripted Modbus TCP server on 127.0.0.1 for the device identification and
// Macro tests. Read Device Identification requests (code 43, MEI type 14) are
// answered from a script keyed by category code and object ID; write requests
// (codes 5, 6, 15, 16) are answered with their normal echo unless the script
// says otherwise. Every request is logged with the time it arrived, so tests
// can count reads and measure the pauses between Macro steps.
#pragma once

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class QTcpSocket;

class DeviceIdentificationFakeServer : public QObject {
public:
    // One identification answer.
    struct Page {
        std::uint8_t conformityLevel = 0x01;
        bool moreFollows = false;
        std::uint8_t nextObjectID = 0x00;
        std::vector<std::pair<std::uint8_t, std::string>> objects;
    };
    // Take the request and never answer (the connection stays open).
    struct Silence {};
    // An exception response with this code.
    struct Exception {
        std::uint8_t code = 0x01;
    };
    // The normal answer: the page of an identification read, the echo of a write.
    struct Normal {};
    using Reaction = std::variant<Page, Silence, Exception, Normal>;

    struct ReceivedRequest {
        std::uint8_t unitIdentifier = 0;
        std::vector<std::uint8_t> pdu; // function code first
        std::chrono::steady_clock::time_point arrival;
    };

    explicit DeviceIdentificationFakeServer(QObject* parent = nullptr);
    ~DeviceIdentificationFakeServer() override;

    // 127.0.0.1 and the port the system chose.
    std::uint16_t port() const { return m_server.serverPort(); }

    // How a read of `category` asking for `objectID` is answered.
    void script(std::uint8_t category, std::uint8_t objectID, Reaction reaction);
    // How unscripted identification reads are answered (exception 2 at first).
    void setUnscriptedIdentification(Reaction reaction) {
        m_unscriptedIdentification = std::move(reaction);
    }
    // How writes to `address` are answered (Normal, the echo, at first).
    void scriptWrite(std::uint16_t address, Reaction reaction);
    // How every request of any other function code is answered (exception 1).
    void setOtherFunctions(Reaction reaction) { m_otherFunctions = std::move(reaction); }

    const std::vector<ReceivedRequest>& requests() const { return m_requests; }
    // The (category, object ID) pairs of the identification reads, in arrival order.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> identificationReads() const;
    int identificationReadCount(std::uint8_t category) const;
    // The start addresses of the write requests, in arrival order.
    std::vector<std::uint16_t> writeAddresses() const;
    int connectionCount() const { return m_connectionCount; }
    // Called for every request as it arrives, before it is answered.
    void setOnRequest(std::function<void(const ReceivedRequest&)> onRequest) {
        m_onRequest = std::move(onRequest);
    }
    void clearLog() { m_requests.clear(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleFrame(QTcpSocket* socket, const std::vector<std::uint8_t>& frame);
    std::vector<std::uint8_t> answerIdentification(const std::vector<std::uint8_t>& pdu,
                                                   bool& silent) const;
    std::vector<std::uint8_t> answerWrite(const std::vector<std::uint8_t>& pdu, bool& silent) const;

    QTcpServer m_server;
    std::map<std::pair<std::uint8_t, std::uint8_t>, Reaction> m_identificationScript;
    std::map<std::uint16_t, Reaction> m_writeScript;
    Reaction m_unscriptedIdentification = Exception{0x02};
    Reaction m_otherFunctions = Exception{0x01};
    std::vector<ReceivedRequest> m_requests;
    std::function<void(const ReceivedRequest&)> m_onRequest;
    int m_connectionCount = 0;
};

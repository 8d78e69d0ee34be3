/*
 * A Modbus TCP server on a free loopback port that answers Read Device Identification and write
 * requests from scripted reactions, for tests. onNewConnection adopts each client socket.
 * onReadyRead cuts the byte stream into whole frames, and handleFrame records every request, calls
 * the optional request callback, and routes the PDU to answerIdentification, answerWrite, or the
 * reaction set for other functions. A reply wraps the answer in a header that echoes the request's
 * transaction and unit identifiers. A silent reaction sends nothing. The query methods rebuild
 * their results from the recorded requests on each call.
 */
#include "support/DeviceIdentificationFakeServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

constexpr std::uint8_t readDeviceIdentification = 0x2B;
constexpr std::uint8_t meiReadDeviceIdentification = 0x0E;

// Sets the high bit of the function code. For example, exceptionPDU(0x2B, 0x03) gives {0xAB,
// 0x03}.
std::vector<std::uint8_t> exceptionPDU(std::uint8_t functionCode, std::uint8_t code) {
    return {static_cast<std::uint8_t>(functionCode | 0x80U), code};
}

// Write single coil, write single register, write multiple coils and write multiple registers.
bool isWrite(std::uint8_t functionCode) {
    return functionCode == 0x05 || functionCode == 0x06 || functionCode == 0x0F ||
           functionCode == 0x10;
}

} // namespace

DeviceIdentificationFakeServer::DeviceIdentificationFakeServer(QObject* parent)
    : QObject(parent) {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
    // Port 0 lets the system pick any free port.
    m_server.listen(QHostAddress::LocalHost, 0);
}

DeviceIdentificationFakeServer::~DeviceIdentificationFakeServer() {
    m_server.close();
}

void DeviceIdentificationFakeServer::script(std::uint8_t category, std::uint8_t objectID,
                                            Reaction reaction) {
    // A later script for the same category and object ID replaces the earlier reaction.
    m_identificationScript.insert_or_assign({category, objectID}, std::move(reaction));
}

void DeviceIdentificationFakeServer::scriptWrite(std::uint16_t address, Reaction reaction) {
    m_writeScript.insert_or_assign(address, std::move(reaction));
}

std::vector<std::pair<std::uint8_t, std::uint8_t>>
DeviceIdentificationFakeServer::identificationReads() const {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> reads;
    for (const ReceivedRequest& request : m_requests) {
        // Identification requests are four bytes: function, MEI type, read code and object ID.
        // Bytes 2 and 3 give the pair recorded here.
        if (request.pdu.size() == 4 && request.pdu[0] == readDeviceIdentification) {
            reads.emplace_back(request.pdu[2], request.pdu[3]);
        }
    }
    return reads;
}

int DeviceIdentificationFakeServer::identificationReadCount(std::uint8_t category) const {
    int count = 0;
    for (const auto& read : identificationReads()) {
        // Builds the full list again and counts the entries whose category matches.
        count += read.first == category ? 1 : 0;
    }
    return count;
}

std::vector<std::uint16_t> DeviceIdentificationFakeServer::writeAddresses() const {
    std::vector<std::uint16_t> addresses;
    for (const ReceivedRequest& request : m_requests) {
        if (request.pdu.size() >= 3 && isWrite(request.pdu[0])) {
            // The address is big-endian in bytes 1 and 2, so 0x00 0x64 gives 100.
            addresses.push_back(static_cast<std::uint16_t>(request.pdu[1] << 8 | request.pdu[2]));
        }
    }
    return addresses;
}

void DeviceIdentificationFakeServer::onNewConnection() {
    // Drains every pending connection on one signal. Parenting to the server ties each socket's
    // lifetime to it, and a socket is also deleted once its client disconnects.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this,
                         [this, socket] { onReadyRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DeviceIdentificationFakeServer::onReadyRead(QTcpSocket* socket) {
    // Frames are taken whole: header first, then as many bytes as its length says.
    while (socket->bytesAvailable() >= 7) {
        const QByteArray header = socket->peek(7);
        const auto length = static_cast<std::uint16_t>(static_cast<std::uint8_t>(header[4]) << 8 |
                                                       static_cast<std::uint8_t>(header[5]));
        const qint64 frameSize = 6 + static_cast<qint64>(length);
        // A length below 2 leaves no room for a function code, so the connection is dropped.
        if (length < 2) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < frameSize) {
            return;
        }
        const QByteArray bytes = socket->read(frameSize);
        handleFrame(socket, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
}

void DeviceIdentificationFakeServer::handleFrame(QTcpSocket* socket,
                                                 const std::vector<std::uint8_t>& frame) {
    // The PDU starts after the 7-byte header. It is non-empty because the length was checked to be
    // at least 2.
    const std::vector<std::uint8_t> pdu(frame.begin() + 7, frame.end());
    m_requests.push_back({frame[6], pdu, std::chrono::steady_clock::now()});
    // The callback sees the request before any answer is built.
    if (m_onRequest) {
        m_onRequest(m_requests.back());
    }

    bool silent = false;
    std::vector<std::uint8_t> answer;
    if (pdu.front() == readDeviceIdentification) {
        answer = answerIdentification(pdu, silent);
    } else if (isWrite(pdu.front())) {
        answer = answerWrite(pdu, silent);
    } else if (const auto* exception = std::get_if<Exception>(&m_otherFunctions)) {
        answer = exceptionPDU(pdu.front(), exception->code);
    } else {
        silent = true;
    }
    if (silent) {
        return;
    }
    QByteArray reply;
    reply.append(static_cast<char>(frame[0])); // transaction identifier
    reply.append(static_cast<char>(frame[1]));
    reply.append('\0'); // protocol identifier
    reply.append('\0');
    // The length covers the unit ID plus the answer, so a 2-byte exception answer gives length 3.
    const std::size_t length = answer.size() + 1;
    reply.append(static_cast<char>(length >> 8));
    reply.append(static_cast<char>(length & 0xFFU));
    reply.append(static_cast<char>(frame[6])); // unit identifier
    for (const std::uint8_t byte : answer) {
        reply.append(static_cast<char>(byte));
    }
    socket->write(reply);
}

std::vector<std::uint8_t>
DeviceIdentificationFakeServer::answerIdentification(const std::vector<std::uint8_t>& pdu,
                                                     bool& silent) const {
    // The wrong size or MEI type is answered with exception code 0x03.
    if (pdu.size() != 4 || pdu[1] != meiReadDeviceIdentification) {
        return exceptionPDU(pdu.front(), 0x03);
    }
    const auto scripted = m_identificationScript.find({pdu[2], pdu[3]});
    // Pairs with no script of their own use the unscripted reaction.
    const Reaction& reaction =
        scripted != m_identificationScript.end() ? scripted->second : m_unscriptedIdentification;
    if (std::holds_alternative<Silence>(reaction)) {
        silent = true;
        return {};
    }
    if (const auto* exception = std::get_if<Exception>(&reaction)) {
        return exceptionPDU(pdu.front(), exception->code);
    }
    // A reaction that is neither silence nor an exception answers with its Page, or with a default
    // Page if it holds none.
    Page page;
    if (const auto* scriptedPage = std::get_if<Page>(&reaction)) {
        page = *scriptedPage;
    }
    // The answer holds the function, the MEI type, the read code echoed back, the conformity
    // level, 0xFF or 0x00 for more-follows, the next object ID, and the object count. Each object
    // then follows as ID, length and bytes, so one 2-byte value makes an 11-byte answer.
    std::vector<std::uint8_t> answer{readDeviceIdentification,
                                     meiReadDeviceIdentification,
                                     pdu[2],
                                     page.conformityLevel,
                                     static_cast<std::uint8_t>(page.moreFollows ? 0xFF : 0x00),
                                     page.nextObjectID,
                                     static_cast<std::uint8_t>(page.objects.size())};
    for (const auto& [objectID, value] : page.objects) {
        answer.push_back(objectID);
        answer.push_back(static_cast<std::uint8_t>(value.size()));
        answer.insert(answer.end(), value.begin(), value.end());
    }
    return answer;
}

std::vector<std::uint8_t>
DeviceIdentificationFakeServer::answerWrite(const std::vector<std::uint8_t>& pdu,
                                            bool& silent) const {
    // A write needs at least a function code, a 2-byte address and two more bytes.
    if (pdu.size() < 5) {
        return exceptionPDU(pdu.front(), 0x03);
    }
    const auto address = static_cast<std::uint16_t>(pdu[1] << 8 | pdu[2]);
    const auto scripted = m_writeScript.find(address);
    // An unscripted address, or a script that is neither silence nor an exception, gets the normal
    // echo below.
    if (scripted != m_writeScript.end()) {
        if (std::holds_alternative<Silence>(scripted->second)) {
            silent = true;
            return {};
        }
        if (const auto* exception = std::get_if<Exception>(&scripted->second)) {
            return exceptionPDU(pdu.front(), exception->code);
        }
    }
    // Single writes echo the whole request; multiple writes echo address and quantity.
    if (pdu.front() == 0x05 || pdu.front() == 0x06) {
        return pdu;
    }
    // The first five bytes are the function, address and quantity.
    return std::vector<std::uint8_t>(pdu.begin(), pdu.begin() + 5);
}

/*
 * Sends a Configuration to the pymodbus script as a single line of compact JSON on its stdin. The
 * script's port line and its lifetime are left to PeerProcess.
 */
#include "support/PymodbusServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each value is stored as an int, so coils become 0 or 1 and registers 0 to 65535. For example,
// {true, false} becomes [1, 0].
template <class Values> QJsonArray toArray(const Values& values) {
    QJsonArray array;
    for (const auto value : values) {
        array.append(static_cast<int>(value));
    }
    return array;
}

} // namespace

PymodbusServer::PymodbusServer() = default;

PymodbusServer::~PymodbusServer() = default;

bool PymodbusServer::start(const Configuration& configuration, std::chrono::milliseconds limit) {
    QJsonObject identification;
    for (const auto& [object, text] : configuration.identification) {
        // JSON keys are strings, so object 0x01 becomes the key "1", written in decimal.
        identification.insert(QString::number(object), QString::fromStdString(text));
    }
    QJsonObject json;
    json.insert("coils", toArray(configuration.coils));
    json.insert("discreteInputs", toArray(configuration.discreteInputs));
    json.insert("holdingRegisters", toArray(configuration.holdingRegisters));
    json.insert("inputRegisters", toArray(configuration.inputRegisters));
    json.insert("identification", identification);

    // The trailing newline makes the configuration a complete line on the script's stdin.
    return m_peer.start(
        QStringLiteral(MQ_TEST_PYTHON), {QStringLiteral(MQ_TEST_SUPPORT_DIR "/pymodbus_server.py")},
        QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n', limit, "the pymodbus server");
}

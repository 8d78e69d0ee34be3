#include "support/PymodbusServer.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

template <class Values> QJsonArray toArray(const Values& values) {
    QJsonArray array;
    for (const auto value : values) {
        array.append(static_cast<int>(value));
    }
    return array;
}

} // namespace

PymodbusServer::PymodbusServer() = default;

PymodbusServer::~PymodbusServer() {
    stop();
}

bool PymodbusServer::start(const Configuration& configuration, std::chrono::milliseconds limit) {
    stop();
    m_errorText.clear();

    QJsonObject identification;
    for (const auto& [object, text] : configuration.identification) {
        identification.insert(QString::number(object), QString::fromStdString(text));
    }
    QJsonObject json;
    json.insert("coils", toArray(configuration.coils));
    json.insert("discreteInputs", toArray(configuration.discreteInputs));
    json.insert("holdingRegisters", toArray(configuration.holdingRegisters));
    json.insert("inputRegisters", toArray(configuration.inputRegisters));
    json.insert("identification", identification);

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(MQ_TEST_PYTHON),
                     {QStringLiteral(MQ_TEST_SUPPORT_DIR "/pymodbus_server.py")});
    if (!m_process->waitForStarted(5000)) {
        m_errorText = "cannot start " MQ_TEST_PYTHON ": " + m_process->errorString().toStdString();
        m_process.reset();
        return false;
    }
    m_process->write(QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n');

    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        if (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            if (line.startsWith("PORT ")) {
                m_port = static_cast<std::uint16_t>(line.mid(5).toUInt());
                return m_port != 0;
            }
            continue;
        }
        if (m_process->state() != QProcess::Running) {
            break;
        }
        m_process->waitForReadyRead(
            static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    m_errorText = "the pymodbus server did not report its port";
    stop();
    return false;
}

bool PymodbusServer::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

void PymodbusServer::stop() {
    if (!m_process) {
        return;
    }
    // Closing stdin ends the script; kill it if it does not go at once.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    m_process.reset();
    m_port = 0;
}

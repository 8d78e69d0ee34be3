#include "support/LibmodbusServer.h"

#include <QDeadlineTimer>
#include <QProcess>

LibmodbusServer::LibmodbusServer() = default;

LibmodbusServer::~LibmodbusServer() {
    stop();
}

std::string LibmodbusServer::programPath() {
    return MQ_TEST_BINARY_DIR "/tests/mq_libmodbus_server";
}

bool LibmodbusServer::start() {
    return start(Options{});
}

bool LibmodbusServer::start(const Options& options, std::chrono::milliseconds limit) {
    stop();
    m_errorText.clear();
    QStringList arguments{"--size", QString::number(options.tableSize)};
    if (options.cpu) {
        arguments << "--cpu" << QString::number(*options.cpu);
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QString::fromStdString(programPath()), arguments);
    if (!m_process->waitForStarted(5000)) {
        m_errorText =
            "cannot start " + programPath() + ": " + m_process->errorString().toStdString();
        m_process.reset();
        return false;
    }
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
    m_errorText = "the libmodbus server did not report its port";
    stop();
    return false;
}

bool LibmodbusServer::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

void LibmodbusServer::stop() {
    if (!m_process) {
        return;
    }
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    m_process.reset();
    m_port = 0;
}

/*
 * Runs a child that reports its port as a "PORT <n>" line. start() launches it, writes any input
 * to its stdin, and reads stdout lines until the port arrives, the child leaves, or the deadline
 * passes. stop() ends the child and clears the port.
 */
#include "support/PeerProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

PeerProcess::PeerProcess() = default;

PeerProcess::~PeerProcess() {
    stop();
}

bool PeerProcess::start(const QString& program, const QStringList& arguments,
                        const QByteArray& input, std::chrono::milliseconds limit,
                        const std::string& name) {
    // An earlier peer is ended first, so one object runs at most one child.
    stop();
    m_errorText.clear();
    m_process = std::make_unique<QProcess>();
    // The child's stderr goes to the test's own stderr, so stdout carries only the lines read
    // here.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(5000)) {
        m_errorText =
            "cannot start " + program.toStdString() + ": " + m_process->errorString().toStdString();
        m_process.reset();
        return false;
    }
    if (!input.isEmpty()) {
        m_process->write(input);
    }

    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        if (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            // Other lines are skipped. "PORT 5020" gives 5020, while a port of 0 or an unparsable
            // number fails at once instead of waiting out the deadline.
            if (line.startsWith("PORT ")) {
                m_port = static_cast<std::uint16_t>(line.mid(5).toUInt());
                if (m_port != 0) {
                    return true;
                }
                break;
            }
            continue;
        }
        // This is checked only when no whole line is buffered, so a port line printed just before
        // exit is still read.
        if (m_process->state() != QProcess::Running) {
            break;
        }
        // The wait is at least 1 ms, so it never becomes 0 or -1, where -1 would mean no limit.
        m_process->waitForReadyRead(
            static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    m_errorText = name + " did not report its port";
    stop();
    return false;
}

bool PeerProcess::running() const {
    return m_process && m_process->state() == QProcess::Running;
}

void PeerProcess::stop() {
    if (!m_process) {
        return;
    }
    // Closing stdin ends the peer; kill it if it does not go at once.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    m_process.reset();
    m_port = 0;
}

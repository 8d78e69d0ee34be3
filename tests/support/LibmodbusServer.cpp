/*
 * Builds the server's command line from Options and leaves launching, port reading and stopping to
 * the PeerProcess it holds.
 */
#include "support/LibmodbusServer.h"

LibmodbusServer::LibmodbusServer() = default;

LibmodbusServer::~LibmodbusServer() = default;

std::string LibmodbusServer::programPath() {
    return MQ_TEST_BINARY_DIR "/tests/mq_libmodbus_server";
}

bool LibmodbusServer::start() {
    return start(Options{});
}

bool LibmodbusServer::start(const Options& options, std::chrono::milliseconds limit) {
    // The table size is always passed, and "--cpu" only when a processor is set.
    QStringList arguments{"--size", QString::number(options.tableSize)};
    if (options.cpu) {
        arguments << "--cpu" << QString::number(*options.cpu);
    }
    return m_peer.start(QString::fromStdString(programPath()), arguments, {}, limit,
                        "the libmodbus server");
}

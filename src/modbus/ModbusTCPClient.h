// Modbus TCP transactions over a fresh connection each: send one MBAP frame,
// read exactly one answer frame, check it, close. Every failure is a result.
#pragma once

#include "modbus/ModbusTCPTypes.h"

#include <QCoroTask>

#include <cstdint>
#include <stop_token>

class ModbusTCPClient {
public:
    // lastTransactionIdentifier is the identifier taken to be used last: the
    // first transaction sends it plus one (1 after a default construction).
    explicit ModbusTCPClient(ModbusTCPClientConfiguration configuration = {},
                             std::uint16_t lastTransactionIdentifier = 0);

    const ModbusTCPClientConfiguration& configuration() const { return m_configuration; }
    std::uint16_t lastTransactionIdentifier() const { return m_lastTransactionIdentifier; }

    // One transaction on the calling (main) thread's event loop. The counter
    // advances at the call, before anything can fail. The returned task keeps
    // no reference to the client, so the client may go away while it runs.
    // A stop request ends the transaction with `cancelled` and the socket closed.
    QCoro::Task<ModbusTCPResult> performTransaction(ModbusTCPRequest request,
                                                    std::stop_token stop = {});

private:
    ModbusTCPClientConfiguration m_configuration;
    std::uint16_t m_lastTransactionIdentifier;
};

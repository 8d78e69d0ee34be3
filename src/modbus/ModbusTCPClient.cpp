#include "modbus/ModbusTCPClient.h"

#include "modbus/ModbusTCPCodec.h"

ModbusTCPClient::ModbusTCPClient(ModbusTCPClientConfiguration configuration,
                                 std::uint16_t lastTransactionIdentifier)
    : m_configuration(configuration)
    , m_lastTransactionIdentifier(lastTransactionIdentifier) {}

QCoro::Task<ModbusTCPResult> ModbusTCPClient::performTransaction(ModbusTCPRequest request,
                                                                 std::stop_token stop) {
    (void)request;
    (void)stop;
    ++m_lastTransactionIdentifier;
    co_return ModbusTCPResult{ModbusTCPResult::ConnectionFailed{"Not implemented yet."}};
}

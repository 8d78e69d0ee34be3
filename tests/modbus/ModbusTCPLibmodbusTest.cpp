// The client against libmodbus's server: reads, writes read back, and the
// exception answers of a second independent implementation.
#include "modbus/ModbusTCPClient.h"

#include "support/LibmodbusServer.h"
#include "support/ModbusTCPPrinting.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fresh server and client per test, so each test sees only its own writes.
class ModbusTCPLibmodbus : public testing::Test {
protected:
    // Failing to start ends the test before its body, showing the server's error text.
    void SetUp() override { ASSERT_TRUE(server.start({100, std::nullopt})) << server.errorText(); }

    // A missing result means runTask gave up after 10 s; returning Cancelled then makes callers
    // see a non-success.
    ModbusTCPResult transact(const Bytes& pdu) {
        auto result = runTask(client.performTransaction(ModbusTCPRequest{
                                  ModbusTCPEndpoint{"127.0.0.1", server.port(), 0xFF}, pdu}),
                              10s);
        if (!result) {
            ADD_FAILURE() << "no result within 10 s";
            return {ModbusTCPResult::Cancelled{}};
        }
        return *result;
    }
    // Any result but Success fails the test and yields an empty PDU, so the caller's comparison
    // fails too.
    Bytes successPDU(const Bytes& pdu) {
        const ModbusTCPResult result = transact(pdu);
        const auto* success = result.get<ModbusTCPResult::Success>();
        if (success == nullptr) {
            ADD_FAILURE() << describe(result);
            return {};
        }
        EXPECT_EQ(success->response.unitIdentifier, 0xFF);
        return success->response.pdu;
    }

    LibmodbusServer server;
    ModbusTCPClient client;
};

TEST_F(ModbusTCPLibmodbus, ReadsAndWrites) {
    // Ten coils take two data bytes, with the lowest address in the lowest bit.
    EXPECT_EQ(successPDU({0x01, 0x00, 0x00, 0x00, 0x0A}), (Bytes{0x01, 0x02, 0xAA, 0x02}));
    EXPECT_EQ(successPDU({0x02, 0x00, 0x00, 0x00, 0x07}), (Bytes{0x02, 0x01, 0x49}));
    EXPECT_EQ(successPDU({0x03, 0x00, 0x05, 0x00, 0x02}),
              (Bytes{0x03, 0x04, 0x00, 0x05, 0x00, 0x06}));
    EXPECT_EQ(successPDU({0x04, 0x00, 0x63, 0x00, 0x01}), (Bytes{0x04, 0x02, 0x80, 0x63}));

    // Coil 0 is set to 0x0000, which is off; a single write answers with an echo of the request.
    EXPECT_EQ(successPDU({0x05, 0x00, 0x00, 0x00, 0x00}), (Bytes{0x05, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(successPDU({0x06, 0x00, 0x01, 0xCA, 0xFE}), (Bytes{0x06, 0x00, 0x01, 0xCA, 0xFE}));
    // Coils 8 to 10 come from data byte 0x05, bits 1 0 1; the answer repeats address and quantity
    // only.
    EXPECT_EQ(successPDU({0x0F, 0x00, 0x08, 0x00, 0x03, 0x01, 0x05}),
              (Bytes{0x0F, 0x00, 0x08, 0x00, 0x03}));
    EXPECT_EQ(successPDU({0x10, 0x00, 0x02, 0x00, 0x01, 0x02, 0x12, 0x34}),
              (Bytes{0x10, 0x00, 0x02, 0x00, 0x01}));
    // Coils 0 to 10: 0 was cleared, 8 to 10 written as 1 0 1.
    EXPECT_EQ(successPDU({0x01, 0x00, 0x00, 0x00, 0x0B}), (Bytes{0x01, 0x02, 0xAA, 0x05}));
    // Registers 1 and 2 read back 0xCAFE and 0x1234 from the writes above.
    EXPECT_EQ(successPDU({0x03, 0x00, 0x00, 0x00, 0x03}),
              (Bytes{0x03, 0x06, 0x00, 0x00, 0xCA, 0xFE, 0x12, 0x34}));
}

TEST_F(ModbusTCPLibmodbus, AnswersExceptions) {
    // Register 100 is outside the server's table, answered with exception code 2.
    const ModbusTCPResult beyondTable = transact({0x03, 0x00, 0x64, 0x00, 0x01});
    ASSERT_TRUE(beyondTable.is<ModbusTCPResult::Exception>()) << describe(beyondTable);
    EXPECT_EQ(beyondTable.get<ModbusTCPResult::Exception>()->code, 2);
    // Device identification, which libmodbus answers with exception code 1.
    const ModbusTCPResult unsupported = transact({0x2B, 0x0E, 0x01, 0x00});
    ASSERT_TRUE(unsupported.is<ModbusTCPResult::Exception>()) << describe(unsupported);
    EXPECT_EQ(unsupported.get<ModbusTCPResult::Exception>()->code, 1);
}

} // namespace

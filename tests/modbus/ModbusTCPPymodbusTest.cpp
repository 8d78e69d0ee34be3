// The client against a real peer that no one here wrote: Debian's pymodbus
// server, for every supported function code and an exception answer.
#include "modbus/ModbusTCPClient.h"

#include "support/ModbusTCPPrinting.h"
#include "support/PymodbusServer.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Unit identifier sent with every request, and expected back in each successful response.
constexpr std::uint8_t unit = 7;

class ModbusTCPPymodbus : public testing::Test {
protected:
    // One server serves the whole suite, so values written by one test stay for the tests after
    // it.
    static void SetUpTestSuite() {
        server = std::make_unique<PymodbusServer>();
        PymodbusServer::Configuration configuration;
        configuration.coils = {true, false, true, true, false, false, false, false, true, true};
        configuration.coils.resize(32, false); // 20 to 31 for the writes
        configuration.discreteInputs = {false, true,  true,  false, false, false,
                                        false, false, false, false, false, true};
        // Six holding registers: 1 and 2 are only read, 3 is written singly, and 4 and 5 by the
        // multiple write, so the register tests never touch each other's addresses.
        configuration.holdingRegisters = {0x0001, 0x1234, 0xABCD, 0x0000, 0x0000, 0x0000};
        configuration.inputRegisters = {0xFFFF, 0x8000, 0x0042};
        configuration.identification = {
            {0x00, "Quillon Test Vendor"}, {0x01, "QTP-1"},        {0x02, "1.2.3"},
            {0x03, "https://example.org"}, {0x04, "Test Product"}, {0x05, "Model X"},
            {0x06, "Integration"}};
        server->start(configuration); // checked in SetUp, so each test reports it
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->running()) << "pymodbus server: " << server->errorText();
    }

    // The response PDU of a successful transaction (a failed expectation otherwise).
    Bytes transact(const Bytes& pdu) {
        // A missing result means the 10 s limit passed; the empty PDU then fails the caller's
        // comparison as well.
        auto result = runTask(client.performTransaction(ModbusTCPRequest{
                                  ModbusTCPEndpoint{"127.0.0.1", server->port(), unit}, pdu}),
                              10s);
        if (!result) {
            ADD_FAILURE() << "no result within 10 s";
            return {};
        }
        last = *result;
        const auto* success = result->get<ModbusTCPResult::Success>();
        if (success == nullptr) {
            ADD_FAILURE() << describe(*result);
            return {};
        }
        EXPECT_EQ(success->response.unitIdentifier, unit);
        // The response must carry the transaction identifier the client used for this request.
        EXPECT_EQ(success->response.transactionIdentifier, client.lastTransactionIdentifier());
        return success->response.pdu;
    }

    static inline std::unique_ptr<PymodbusServer> server;
    ModbusTCPClient client;
    ModbusTCPResult last;
};

TEST_F(ModbusTCPPymodbus, ReadsCoilsAndDiscreteInputs) {
    // Coils 0 to 7 are 1 0 1 1 0 0 0 0, which packs lowest bit first into 0x0D; coils 8 and 9 give
    // 0x03. Coil 4 must still be off, which holds while this test runs before the one that sets
    // it.
    EXPECT_EQ(transact({0x01, 0x00, 0x00, 0x00, 0x0A}), (Bytes{0x01, 0x02, 0x0D, 0x03}));
    // Inputs 1 to 8 are 1 1 0 0 0 0 0 0, giving 0x03; inputs 9 to 11 are 0 0 1, giving 0x04.
    EXPECT_EQ(transact({0x02, 0x00, 0x01, 0x00, 0x0B}), (Bytes{0x02, 0x02, 0x03, 0x04}));
}

TEST_F(ModbusTCPPymodbus, ReadsHoldingAndInputRegisters) {
    EXPECT_EQ(transact({0x03, 0x00, 0x01, 0x00, 0x02}),
              (Bytes{0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD}));
    // Register values come back big-endian, high byte first.
    EXPECT_EQ(transact({0x04, 0x00, 0x00, 0x00, 0x03}),
              (Bytes{0x04, 0x06, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x42}));
}

TEST_F(ModbusTCPPymodbus, WritesSingleCoilAndRegister) {
    // 0xFF00 switches coil 4 on, and the reply echoes the request; the read that follows finds it
    // set.
    EXPECT_EQ(transact({0x05, 0x00, 0x04, 0xFF, 0x00}), (Bytes{0x05, 0x00, 0x04, 0xFF, 0x00}));
    EXPECT_EQ(transact({0x01, 0x00, 0x04, 0x00, 0x01}), (Bytes{0x01, 0x01, 0x01}));
    EXPECT_EQ(transact({0x06, 0x00, 0x03, 0xBE, 0xEF}), (Bytes{0x06, 0x00, 0x03, 0xBE, 0xEF}));
    EXPECT_EQ(transact({0x03, 0x00, 0x03, 0x00, 0x01}), (Bytes{0x03, 0x02, 0xBE, 0xEF}));
}

TEST_F(ModbusTCPPymodbus, WritesMultipleCoilsAndRegisters) {
    // Coils 20 to 29: 1010 1010 11 (first coil in the lowest bit).
    EXPECT_EQ(transact({0x0F, 0x00, 0x14, 0x00, 0x0A, 0x02, 0x55, 0x03}),
              (Bytes{0x0F, 0x00, 0x14, 0x00, 0x0A}));
    EXPECT_EQ(transact({0x01, 0x00, 0x14, 0x00, 0x0A}), (Bytes{0x01, 0x02, 0x55, 0x03}));
    // Registers 4 and 5 with a byte count of 4, two bytes per register.
    EXPECT_EQ(transact({0x10, 0x00, 0x04, 0x00, 0x02, 0x04, 0x01, 0x02, 0xFE, 0xDC}),
              (Bytes{0x10, 0x00, 0x04, 0x00, 0x02}));
    EXPECT_EQ(transact({0x03, 0x00, 0x04, 0x00, 0x02}),
              (Bytes{0x03, 0x04, 0x01, 0x02, 0xFE, 0xDC}));
}

// Builds one device identification object as id, length byte and text; every string used here is
// shorter than 256 bytes, so its length fits the byte.
Bytes identificationObject(std::uint8_t id, const std::string& text) {
    Bytes bytes(2 + text.size());
    bytes[0] = id;
    bytes[1] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

TEST_F(ModbusTCPPymodbus, ReadsDeviceIdentification) {
    // Expected basic answer: the header, then objects 0x00 to 0x02 with the configured texts,
    // which makes the object count in the last header byte 3.
    Bytes basic{0x2B, 0x0E, 0x01, 0x83, 0x00, 0x00, 0x03};
    for (const auto& object :
         {identificationObject(0x00, "Quillon Test Vendor"), identificationObject(0x01, "QTP-1"),
          identificationObject(0x02, "1.2.3")}) {
        basic.insert(basic.end(), object.begin(), object.end());
    }
    EXPECT_EQ(transact({0x2B, 0x0E, 0x01, 0x00}), basic);

    // The regular category lists seven objects; only the header and the model object are checked,
    // so the order of the other objects is not pinned.
    const Bytes regular = transact({0x2B, 0x0E, 0x02, 0x00});
    ASSERT_GE(regular.size(), 7U);
    EXPECT_EQ(Bytes(regular.begin(), regular.begin() + 7),
              (Bytes{0x2B, 0x0E, 0x02, 0x83, 0x00, 0x00, 0x07}));
    const Bytes model = identificationObject(0x05, "Model X");
    EXPECT_NE(std::search(regular.begin(), regular.end(), model.begin(), model.end()),
              regular.end());
}

// Register 1000 lies beyond the six configured; the answer is the function code with its high bit
// set, 0x83, followed by code 2.
TEST_F(ModbusTCPPymodbus, AddressBeyondTheTableIsAnException) {
    const auto result = runTask(
        client.performTransaction(ModbusTCPRequest{
            ModbusTCPEndpoint{"127.0.0.1", server->port(), unit}, {0x03, 0x03, 0xE8, 0x00, 0x01}}),
        10s);
    ASSERT_TRUE(result.has_value());
    const auto* exception = result->get<ModbusTCPResult::Exception>();
    ASSERT_NE(exception, nullptr) << describe(*result);
    EXPECT_EQ(exception->code, 2);
    EXPECT_EQ(exception->response.pdu, (Bytes{0x83, 0x02}));
}

} // namespace

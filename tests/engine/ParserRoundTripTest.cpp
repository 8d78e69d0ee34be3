// The builder's PDUs sent to a real peer (Debian's pymodbus server) by the client,
// and the answers parsed: the decoded values must be what the server holds.

#include "EngineStore.h"
#include "engine/RequestSnapshotBuilder.h"
#include "engine/ResponseParser.h"
#include "modbus/ModbusTCPClient.h"
#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelRequest.h"
#include "support/PymodbusServer.h"
#include "support/TaskRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelFunction;
using DBSchemaV1::DBModelRequest;
using Data = ModbusResponseData;

// Coil i is on when (i·7 + salt) mod 3 is 0. With salt 1, coil 2 is on (15 mod 3 = 0) and coil 1
// is off (8 mod 3 = 2). Different salts give coils and discrete inputs different contents.
std::vector<bool> coilPattern(std::size_t count, unsigned salt) {
    std::vector<bool> states(count);
    for (std::size_t i = 0; i < count; ++i)
        states[i] = ((i * 7 + salt) % 3) == 0;
    return states;
}

// Value i is i·0x0101 + salt wrapped to 16 bits. With salt 0x0A00, index 3 holds 0x0303 + 0x0A00 =
// 0x0D03, so neighbouring registers always differ.
std::vector<std::uint16_t> registerPattern(std::size_t count, std::uint16_t salt) {
    std::vector<std::uint16_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint16_t>(i * 0x0101 + salt);
    return values;
}

// No bounds check: callers keep start + n within the table, the largest being coils 2090 + 9 =
// 2099 of 2100.
template <class T>
std::vector<T> slice(const std::vector<T>& all, std::size_t start, std::size_t n) {
    return std::vector<T>(all.begin() + start, all.begin() + start + n);
}

Data readBits(std::uint16_t start, std::vector<bool> states) {
    return Data{Data::ReadBits{start, std::move(states)}};
}
Data readRegisters(std::uint16_t start, std::vector<std::uint16_t> values) {
    return Data{Data::ReadRegisters{start, std::move(values)}};
}

class ParserRoundTripTest : public ::testing::Test {
protected:
    // One server and one store serve the whole suite. ASSERT inside this static function only
    // returns from it, so `SetUp` repeats the checks to make each test report a failed start.
    static void SetUpTestSuite() {
        serverTables.coils = coilPattern(2100, 1);
        serverTables.discreteInputs = coilPattern(2100, 2);
        serverTables.holdingRegisters = registerPattern(300, 0x0A00);
        serverTables.inputRegisters = registerPattern(300, 0x5000);
        serverTables.identification = {{0x00, "Vendor"}, {0x01, "PRD-1"}, {0x02, "1.0"}};
        server = std::make_unique<PymodbusServer>();
        server->start(serverTables); // checked in SetUp, so each test reports it

        store = std::make_unique<EngineStore>();
        ASSERT_TRUE(store->isOpen());
        context = &store->context();
        device =
            context->create<DBModelDevice>(QStringLiteral("pymodbus"), QStringLiteral("127.0.0.1"),
                                           server->port(), std::uint8_t{1});
    }
    static void TearDownTestSuite() {
        // The cached Function pointers belong to the store's context, so they are dropped before
        // the store is destroyed.
        functions.clear();
        context = nullptr;
        store.reset();
        server.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(server->running()) << "pymodbus server: " << server->errorText();
        ASSERT_NE(context, nullptr) << "the temporary store did not open";
    }

    // A stored Request for the code, configured by `setup`, built, sent and parsed.
    static ParsedModbusResponse run(std::uint8_t code,
                                    const std::function<void(DBModelRequest&)>& setup) {
        // One Function per code, created on first use and reused afterwards; every call adds a
        // fresh Request instead.
        auto& function = functions[code];
        if (!function)
            function =
                context->create<DBModelFunction>(true, false, QStringLiteral("F"), code,
                                                 QStringLiteral("Read"), QString(), QString());
        auto* request =
            context->create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
        request->setDevice(device);
        request->setFunction(function);
        setup(*request);

        // Each stage below reports its failure through EXPECT and returns an empty result. The
        // caller's comparisons then fail as well instead of dereferencing a missing value.
        const RequestSnapshotResult built = buildRequestSnapshot(*request);
        const auto* snapshot = std::get_if<RequestExecutionSnapshot>(&built);
        EXPECT_NE(snapshot, nullptr) << std::get<RequestBuildError>(built).message();
        if (!snapshot)
            return {};

        ModbusTCPClient client;
        ModbusTCPRequest transaction{
            {snapshot->device.host, snapshot->device.port, snapshot->device.unitIdentifier},
            snapshot->operation.pdu()};
        const std::optional<ModbusTCPResult> result =
            runTask(client.performTransaction(transaction), 10s);
        EXPECT_TRUE(result.has_value()) << "no answer within the limit";
        if (!result)
            return {};
        const ModbusTCPResponse* response = nullptr;
        // Exception answers are parsed too; `ExceptionAnswer` depends on this path.
        if (const auto* success = result->get<ModbusTCPResult::Success>())
            response = &success->response;
        else if (const auto* exception = result->get<ModbusTCPResult::Exception>())
            response = &exception->response;
        EXPECT_NE(response, nullptr) << describe(*result);
        if (!response)
            return {};

        // The parser gets the request's function code and data so it can check the answer against
        // what was asked.
        const ResponseParseResult parsed =
            parseResponse(*response, snapshot->operation.functionCode, snapshot->operation.data);
        const auto* value = std::get_if<ParsedModbusResponse>(&parsed);
        EXPECT_NE(value, nullptr) << std::get<ResponseParseError>(parsed).message();
        if (!value)
            return {};
        EXPECT_EQ(value->rawResponse, *response);
        return *value;
    }

    // Both return setup lambdas that copy their arguments, so a write setup can call them and then
    // add values.
    static std::function<void(DBModelRequest&)> bits(std::uint16_t start, std::uint16_t quantity) {
        return [=](DBModelRequest& r) {
            r.setModBusStartAddress(start);
            r.setModBusCoilQuantity(quantity);
        };
    }
    static std::function<void(DBModelRequest&)> registers(std::uint16_t start,
                                                          std::uint16_t quantity) {
        return [=](DBModelRequest& r) {
            r.setModBusRegisterStartAddress(start);
            r.setModBusRegisterQuantity(quantity);
        };
    }

    // Expected contents of the server's tables. Write tests update them so the read test holds in
    // any order.
    static inline PymodbusServer::Configuration serverTables;
    static inline std::unique_ptr<PymodbusServer> server;
    static inline std::unique_ptr<EngineStore> store;
    static inline DBModelContext* context = nullptr;
    static inline DBModelDevice* device = nullptr;
    static inline std::map<std::uint8_t, DBModelFunction*> functions;
};

TEST_F(ParserRoundTripTest, ReadsDecodeWhatTheServerHolds) {
    struct ReadCase {
        const char* name;
        std::uint8_t code;
        std::uint16_t start;
        std::uint16_t quantity;
    };
    // The cases include the largest reads, 2000 bits and 125 registers. "coils" reads 19 bits,
    // three bytes with five padding bits, while "whole bytes" reads exactly two.
    const ReadCase cases[] = {
        {"coils", 1, 3, 19},
        {"coils, whole bytes", 1, 8, 16},
        {"coils, 2000", 1, 0, 2000},
        {"discrete inputs", 2, 5, 37},
        {"discrete inputs, 1", 2, 99, 1},
        {"holding registers", 3, 10, 3},
        {"holding registers, 125", 3, 150, 125},
        {"input registers", 4, 0, 1},
        {"input registers, 125", 4, 7, 125},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes 1 and 2 read bits; 3 and 4 read registers.
        const bool bitRead = c.code <= 2;
        const ParsedModbusResponse parsed =
            run(c.code, bitRead ? bits(c.start, c.quantity) : registers(c.start, c.quantity));
        EXPECT_EQ(parsed.responseType, ModbusResponseType::normal());
        if (bitRead) {
            const auto& table = c.code == 1 ? serverTables.coils : serverTables.discreteInputs;
            EXPECT_EQ(parsed.data, readBits(c.start, slice(table, c.start, c.quantity)));
        } else {
            const auto& table =
                c.code == 3 ? serverTables.holdingRegisters : serverTables.inputRegisters;
            EXPECT_EQ(parsed.data, readRegisters(c.start, slice(table, c.start, c.quantity)));
        }
    }
}

// Each write is echoed as the parser expects and then read back from the server.
// The server's tables are shared by the whole suite, so every write is also
// recorded in serverTables: the reads above then hold in any test order.
TEST_F(ParserRoundTripTest, WritesEchoAndReachTheServer) {
    {
        SCOPED_TRACE("write single coil");
        for (bool state : {true, false}) {
            const auto parsed = run(5, [&](DBModelRequest& r) {
                r.setModBusAddress(1500);
                r.setModBusCoilState(state);
            });
            EXPECT_EQ(parsed.data, (Data{Data::WriteSingleCoil{1500, state}}));
            // Recorded before the read-back, so `serverTables` follows the server even if the
            // check below fails.
            serverTables.coils[1500] = state;
            EXPECT_EQ(run(1, bits(1500, 1)).data, readBits(1500, {state}));
        }
    }
    {
        SCOPED_TRACE("write single register");
        const auto parsed = run(6, [](DBModelRequest& r) {
            r.setModBusRegisterAddress(280);
            r.setModBusRegisterValue(0xBEEF);
        });
        EXPECT_EQ(parsed.data, (Data{Data::WriteSingleRegister{280, 0xBEEF}}));
        serverTables.holdingRegisters[280] = 0xBEEF;
        EXPECT_EQ(run(3, registers(280, 1)).data, readRegisters(280, {0xBEEF}));
    }
    {
        SCOPED_TRACE("write multiple coils");
        // 1968 is the largest coil count for code 15 in the Modbus specification. The range 2090 +
        // 9 ends on the table's last coil, 2099.
        for (auto [start, quantity] :
             {std::pair<std::uint16_t, std::uint16_t>{13, 10}, {0, 1968}, {2090, 9}}) {
            const std::vector<bool> written = coilPattern(quantity, start + 5u);
            const auto parsed = run(15, [&](DBModelRequest& r) {
                bits(start, quantity)(r);
                // Entries are keyed by absolute coil address, start + i, not by position in the
                // write.
                for (std::uint16_t i = 0; i < quantity; ++i)
                    r.setModBusCoilStatesEntry(static_cast<std::uint16_t>(start + i), written[i]);
            });
            EXPECT_EQ(parsed.data, (Data{Data::WriteMultipleCoils{start, quantity}}));
            std::copy(written.begin(), written.end(), serverTables.coils.begin() + start);
            EXPECT_EQ(run(1, bits(start, quantity)).data, readBits(start, written));
        }
    }
    {
        SCOPED_TRACE("write multiple registers");
        // 123 is the largest register count for code 16 in the Modbus specification, and address
        // 299 is the table's last register.
        for (auto [start, quantity] :
             {std::pair<std::uint16_t, std::uint16_t>{20, 2}, {100, 123}, {299, 1}}) {
            const std::vector<std::uint16_t> written =
                registerPattern(quantity, static_cast<std::uint16_t>(0xC000 + start));
            const auto parsed = run(16, [&](DBModelRequest& r) {
                registers(start, quantity)(r);
                for (std::uint16_t i = 0; i < quantity; ++i)
                    r.setModBusRegisterValuesEntry(static_cast<std::uint16_t>(start + i),
                                                   written[i]);
            });
            EXPECT_EQ(parsed.data, (Data{Data::WriteMultipleRegisters{start, quantity}}));
            std::copy(written.begin(), written.end(),
                      serverTables.holdingRegisters.begin() + start);
            EXPECT_EQ(run(3, registers(start, quantity)).data, readRegisters(start, written));
        }
    }
}

// An address beyond the server's table is answered with exception 2, which the
// parser passes on as an exception answer.
TEST_F(ParserRoundTripTest, ExceptionAnswer) {
    // The holding table has 300 registers, so address 1000 lies beyond it.
    const ParsedModbusResponse parsed = run(3, registers(1000, 2));
    EXPECT_EQ(parsed.responseType, ModbusResponseType::exception(2));
    EXPECT_TRUE(parsed.data.is<Data::None>());
}

// The basic identification category in one answer. ASCII texts only: pymodbus 3.0.0
// sends the character count, not the byte count, as an object's length.
TEST_F(ParserRoundTripTest, DeviceIdentification) {
    // Code 43 needs no setup; the request asks for the basic category, whose three objects match
    // `serverTables.identification`.
    const ParsedModbusResponse parsed = run(43, [](DBModelRequest&) {});
    const auto* identification = parsed.data.get<DeviceIdentificationResponse>();
    ASSERT_NE(identification, nullptr);
    EXPECT_EQ(identification->readDeviceIDCode, 1);
    EXPECT_EQ(identification->conformityLevel, 0x83);
    EXPECT_FALSE(identification->moreFollows);
    const std::vector<DeviceIdentificationObject> expected = {
        {0x00, "Vendor"}, {0x01, "PRD-1"}, {0x02, "1.0"}};
    EXPECT_EQ(identification->objects, expected);
}

} // namespace

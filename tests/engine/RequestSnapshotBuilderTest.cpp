/*
 * Checks buildRequestSnapshot, which turns a stored Request with its Device and Function into
 * either a RequestExecutionSnapshot or a RequestBuildError. A table of cases runs as one
 * parameterized test against a single shared store, Device and cache of Function rows. Each case
 * names a Function code, a setup applied to a fresh Request, and either the expected data bytes
 * after the function code or the expected error. The cases cover the checks made before any
 * encoder, in the order they report, and the quantity and address-range limits of each supported
 * code. Separate tests check that the snapshot copies the Device and identifiers, the error
 * messages, and how the multiple-write encoders bound a range by the length of the list they are
 * given.
 */
#include "engine/RequestSnapshotBuilder.h"

#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelRequest.h"

#include "EngineStore.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelFunction;
using DBSchemaV1::DBModelRequest;

// Formats bytes as upper-case hex pairs, each followed by a space, so {0x02, 0xCD} becomes "02 CD
// ". The buffer of 4 holds two digits, the space and the terminator.
std::string toHex(const Bytes& bytes) {
    std::string text;
    char buffer[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

using Setup = std::function<void(DBModelRequest&)>;

struct BuilderCase {
    std::string name;
    std::optional<std::uint8_t> functionCode; // nullopt: the Request has no Function
    Setup setup;
    // Either the data bytes that follow the function code, or the exact error buildRequestSnapshot
    // must return.
    std::variant<Bytes, RequestBuildError> expected;
    // False only in the cases that check a Request without a Device.
    bool hasDevice = true;
    // The supported flag stored on the Function row. False makes the builder refuse the code
    // before it reads any parameter.
    bool supported = true;
};

// A case expecting success with these data bytes, with a Device assigned and the Function
// supported.
BuilderCase ok(std::string name, std::uint8_t code, Setup setup, Bytes data) {
    return {std::move(name), code, std::move(setup), std::move(data)};
}

// A case expecting invalidConfiguration carrying exactly this sentence.
BuilderCase refused(std::string name, std::uint8_t code, Setup setup, std::string sentence) {
    return {std::move(name), code, std::move(setup),
            RequestBuildError::invalidConfiguration(std::move(sentence))};
}

// Bit functions (codes 1, 2 and 15) take their range from the coil start address and coil quantity
// fields.
Setup bits(std::uint16_t start, std::uint16_t quantity) {
    return [=](DBModelRequest& r) {
        r.setModBusStartAddress(start);
        r.setModBusCoilQuantity(quantity);
    };
}

// Register functions (codes 3, 4 and 16) take their range from the separate register start address
// and register quantity fields.
Setup registers(std::uint16_t start, std::uint16_t quantity) {
    return [=](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(start);
        r.setModBusRegisterQuantity(quantity);
    };
}

// States are keyed by absolute address. In MultipleCoilsPacked the range is 0x13 with 10 coils:
// offsets 0, 2, 3, 6 and 7 give a first byte of 0xCD, offset 8 gives 0x01, and 0x1D and 0x1E lie
// past the range and are dropped.
Setup coilsOn(std::uint16_t start, std::uint16_t quantity, std::vector<std::uint16_t> on) {
    return [=](DBModelRequest& r) {
        bits(start, quantity)(r);
        for (std::uint16_t address : on)
            r.setModBusCoilStatesEntry(address, true);
    };
}

// Values are also keyed by absolute address. In MultipleRegisters, a range of 1 with 2 registers
// encodes 0x000A and 0x0102 after byte count 04 and ignores address 3.
Setup registerValues(std::uint16_t start, std::uint16_t quantity,
                     std::vector<std::pair<std::uint16_t, std::uint16_t>> values) {
    return [=](DBModelRequest& r) {
        registers(start, quantity)(r);
        for (auto [address, value] : values)
            r.setModBusRegisterValuesEntry(address, value);
    };
}

// Sets the three code 43 fields. The cases show that the MEI type is checked before the ID code
// and that the object ID is never checked.
Setup identification(std::uint8_t meiType, std::uint8_t code, std::uint8_t objectID) {
    return [=](DBModelRequest& r) {
        r.setModBusMEIType(meiType);
        r.setModBusReadDeviceIDCode(code);
        r.setModBusObjectID(objectID);
    };
}

// Leaves the Request with the values it was created with.
const Setup asCreated = [](DBModelRequest&) {
};

std::vector<BuilderCase> builderCases() {
    // The refusal sentences are compared in full, so a change of wording in the builder must be
    // repeated here.
    const std::string coilsQuantity = "Read Coils quantity must be between 1 and 2000.";
    // A range fits when start plus quantity is at most 65536: 63536 + 2000 = 65536 is built, while
    // 63537 + 2000 and 0xFFFF + 2 are refused.
    const std::string coilsRange = "Read Coils address range exceeds the available addresses.";
    const std::string inputsQuantity = "Read Discrete Inputs quantity must be between 1 and 2000.";
    const std::string inputsRange =
        "Read Discrete Inputs address range exceeds the available addresses.";
    const std::string holdingQuantity =
        "Read Holding Registers quantity must be between 1 and 125.";
    const std::string holdingRange =
        "Read Holding Registers address range exceeds the available addresses.";
    const std::string inputRegQuantity = "Read Input Registers quantity must be between 1 and 125.";
    const std::string inputRegRange =
        "Read Input Registers address range exceeds the available addresses.";
    const std::string writeCoilsQuantity =
        "Write Multiple Coils quantity must be between 1 and 1968.";
    const std::string writeCoilsRange =
        "Write Multiple Coils address range exceeds the available coil addresses.";
    const std::string writeRegsQuantity =
        "Write Multiple Registers quantity must be between 1 and 123.";
    const std::string writeRegsRange =
        "Write Multiple Registers address range exceeds the available register addresses.";
    const std::string meiType = "Read Device Identification requires MEI Type 0x0E.";
    // Only ID codes 1 to 4 are accepted; zero and 5 produce this sentence.
    const std::string idCode = "Read Device ID Code must be between 0x01 and 0x04.";

    // All coils on from 0 to 15; a request for 9 of them must leave the spare bits 0.
    std::vector<std::uint16_t> first16(16);
    // first16 turns on more coils than the cases ask for. MultipleCoils8 gives the single byte FF
    // and MultipleCoils9 gives FF 01, which shows that the bits past the quantity stay 0.
    for (std::uint16_t i = 0; i < 16; ++i)
        first16[i] = i;
    // Alternate registers at 0..122 so that every value is checked in place.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ramp;
    Bytes rampBytes;
    // Register i gets high byte i and low byte i + 1, so register 1 holds 0x0102 and register 122
    // holds 0x7A7B. A shifted or swapped register then shows up as a wrong byte, and rampBytes is
    // the big-endian encoding the builder must produce.
    for (std::uint16_t i = 0; i < 123; ++i) {
        const std::uint16_t value = static_cast<std::uint16_t>(0x0100 * i + i + 1);
        ramp.emplace_back(i, value);
        rampBytes.push_back(static_cast<std::uint8_t>(value >> 8));
        rampBytes.push_back(static_cast<std::uint8_t>(value));
    }

    // The first cases use braces to set hasDevice and supported. A missing Device is reported
    // before a missing Function, and an unsupported flag before invalid parameters. Codes 0, 7 and
    // 17 are flagged supported yet are still refused as unsupported.
    return {
        // Checks before the builders, in their order.
        {"NeitherDeviceNorFunction", std::nullopt, asCreated, RequestBuildError::missingDevice(),
         false},
        {"NoDevice", 3, asCreated, RequestBuildError::missingDevice(), false},
        {"NoFunction", std::nullopt, asCreated, RequestBuildError::missingFunction()},
        {"NotSupportedCode3", 3, asCreated, RequestBuildError::unsupportedFunction(3), true, false},
        {"NotSupportedBeforeParameters", 3, registers(0, 0),
         RequestBuildError::unsupportedFunction(3), true, false},
        {"SupportedCode7", 7, asCreated, RequestBuildError::unsupportedFunction(7)},
        {"SupportedCode0", 0, asCreated, RequestBuildError::unsupportedFunction(0)},
        {"SupportedCode17", 17, asCreated, RequestBuildError::unsupportedFunction(17)},

        // Code 1.
        refused("Coils0", 1, bits(0, 0), coilsQuantity),
        refused("Coils0AtLastAddress", 1, bits(0xFFFF, 0), coilsQuantity),
        ok("Coils1", 1, bits(0, 1), hex("00 00 00 01")),
        ok("Coils2000", 1, bits(0, 2000), hex("00 00 07 D0")),
        refused("Coils2001", 1, bits(0, 2001), coilsQuantity),
        ok("CoilsLastAddress", 1, bits(0xFFFF, 1), hex("FF FF 00 01")),
        refused("CoilsPastLastAddress", 1, bits(0xFFFF, 2), coilsRange),
        ok("Coils2000ToTheEnd", 1, bits(63536, 2000), hex("F8 30 07 D0")),
        refused("Coils2000PastTheEnd", 1, bits(63537, 2000), coilsRange),

        // Code 2: same builder, its own name.
        refused("DiscreteInputs0", 2, bits(0, 0), inputsQuantity),
        ok("DiscreteInputs1", 2, bits(0x0013, 1), hex("00 13 00 01")),
        ok("DiscreteInputs2000", 2, bits(0, 2000), hex("00 00 07 D0")),
        refused("DiscreteInputs2001", 2, bits(0, 2001), inputsQuantity),
        ok("DiscreteInputsLastAddress", 2, bits(0xFFFF, 1), hex("FF FF 00 01")),
        refused("DiscreteInputsPastLastAddress", 2, bits(0xFFFF, 2), inputsRange),

        // Codes 3 and 4.
        ok("HoldingRegisters", 3, registers(0x0010, 2), hex("00 10 00 02")),
        refused("HoldingRegisters0", 3, registers(0, 0), holdingQuantity),
        ok("HoldingRegisters1", 3, registers(0, 1), hex("00 00 00 01")),
        ok("HoldingRegisters125", 3, registers(0, 125), hex("00 00 00 7D")),
        refused("HoldingRegisters126", 3, registers(0, 126), holdingQuantity),
        refused("HoldingRegisters256", 3, registers(0, 256), holdingQuantity),
        ok("HoldingRegistersLastAddress", 3, registers(0xFFFF, 1), hex("FF FF 00 01")),
        refused("HoldingRegistersPastLastAddress", 3, registers(0xFFFF, 2), holdingRange),
        refused("InputRegisters0", 4, registers(0, 0), inputRegQuantity),
        ok("InputRegisters1", 4, registers(0x1234, 1), hex("12 34 00 01")),
        ok("InputRegisters125", 4, registers(0, 125), hex("00 00 00 7D")),
        refused("InputRegisters126", 4, registers(0, 126), inputRegQuantity),
        ok("InputRegistersLastAddress", 4, registers(0xFFFF, 1), hex("FF FF 00 01")),
        refused("InputRegistersPastLastAddress", 4, registers(0xFFFF, 2), inputRegRange),

        // Codes 5 and 6: no checks.
        ok(
            "SingleCoilOn", 5,
            [](DBModelRequest& r) {
                // Code 5 encodes on as FF 00 and off as 00 00 after the address; SingleCoilOff
                // relies on the state as created being off.
                r.setModBusAddress(1);
                r.setModBusCoilState(true);
            },
            hex("00 01 FF 00")),
        ok(
            "SingleCoilOff", 5, [](DBModelRequest& r) { r.setModBusAddress(1); },
            hex("00 01 00 00")),
        ok(
            "SingleCoilLastAddress", 5,
            [](DBModelRequest& r) {
                // Address 0xFFFF is accepted because single writes have no range check.
                r.setModBusAddress(0xFFFF);
                r.setModBusCoilState(true);
            },
            hex("FF FF FF 00")),
        ok(
            "SingleRegister", 6,
            [](DBModelRequest& r) {
                // The value follows the address as two big-endian bytes, with no check on either.
                r.setModBusRegisterAddress(0x1234);
                r.setModBusRegisterValue(0xABCD);
            },
            hex("12 34 AB CD")),
        ok(
            "SingleRegisterLimits", 6,
            [](DBModelRequest& r) {
                r.setModBusRegisterAddress(0xFFFF);
                r.setModBusRegisterValue(0xFFFF);
            },
            hex("FF FF FF FF")),

        // Code 15: packed least significant bit first.
        ok("MultipleCoilsPacked", 15,
           coilsOn(0x0013, 10, {0x13, 0x15, 0x16, 0x19, 0x1A, 0x1B, 0x1D, 0x1E}),
           hex("00 13 00 0A 02 CD 01")),
        refused("MultipleCoils0", 15, bits(0, 0), writeCoilsQuantity),
        ok("MultipleCoils1Off", 15, bits(0, 1), hex("00 00 00 01 01 00")),
        ok("MultipleCoils1On", 15, coilsOn(0, 1, {0}), hex("00 00 00 01 01 01")),
        ok("MultipleCoils8", 15, coilsOn(0, 8, first16), hex("00 00 00 08 01 FF")),
        ok("MultipleCoils9SpareBitsZero", 15, coilsOn(0, 9, first16), hex("00 00 00 09 02 FF 01")),
        ok("MultipleCoils1968", 15, bits(0, 1968), hex("00 00 07 B0 F6") + Bytes(246, 0x00)),
        refused("MultipleCoils1969", 15, bits(0, 1969), writeCoilsQuantity),
        ok("MultipleCoilsLastAddress", 15, coilsOn(0xFFFF, 1, {0xFFFF}), hex("FF FF 00 01 01 01")),
        refused("MultipleCoilsPastLastAddress", 15, bits(0xFFFF, 2), writeCoilsRange),

        // Code 16.
        ok("MultipleRegisters", 16, registerValues(1, 2, {{1, 0x000A}, {2, 0x0102}, {3, 0xFFFF}}),
           hex("00 01 00 02 04 00 0A 01 02")),
        refused("MultipleRegisters0", 16, registers(0, 0), writeRegsQuantity),
        ok("MultipleRegisters1", 16, registerValues(0, 1, {{0, 0xBEEF}}),
           hex("00 00 00 01 02 BE EF")),
        ok("MultipleRegisters123", 16, registerValues(0, 123, ramp),
           hex("00 00 00 7B F6") + rampBytes),
        refused("MultipleRegisters124", 16, registers(0, 124), writeRegsQuantity),
        ok("MultipleRegistersLastAddress", 16, registerValues(0xFFFF, 1, {{0xFFFF, 0x1234}}),
           hex("FF FF 00 01 02 12 34")),
        refused("MultipleRegistersPastLastAddress", 16, registers(0xFFFF, 2), writeRegsRange),

        // Code 43.
        ok("IdentificationAsCreated", 43, asCreated, hex("0E 01 00")),
        ok("IdentificationIndividual", 43, identification(0x0E, 4, 0x05), hex("0E 04 05")),
        ok("IdentificationObjectIDUnchecked", 43, identification(0x0E, 1, 0xFF), hex("0E 01 FF")),
        refused("IdentificationMEIType13", 43, identification(0x0D, 1, 0), meiType),
        refused("IdentificationMEIType13BeforeCode", 43, identification(0x0D, 0, 0), meiType),
        refused("IdentificationCode0", 43, identification(0x0E, 0, 0), idCode),
        refused("IdentificationCode5", 43, identification(0x0E, 5, 0), idCode),
    };
}

class RequestSnapshotBuilderTest : public ::testing::TestWithParam<BuilderCase> {
protected:
    // The store and the Device are created once per suite; every case adds its own Request to
    // them.
    static void SetUpTestSuite() {
        store = std::make_unique<EngineStore>();
        ASSERT_TRUE(store->isOpen());
        context = &store->context();
        device = context->create<DBModelDevice>(QStringLiteral("PLC"), QStringLiteral("127.0.0.1"),
                                                std::uint16_t{1502}, std::uint8_t{7});
    }
    static void TearDownTestSuite() {
        // The cache is emptied together with the store, so a later run of the suite starts without
        // stale rows.
        functions.clear();
        context = nullptr;
        store.reset();
    }

    // Returns one Function row per code and supported flag, creating it on first use so that all
    // cases of a code share it.
    static DBModelFunction* function(std::uint8_t code, bool supported) {
        auto& f = functions[{code, supported}];
        if (!f)
            f = context->create<DBModelFunction>(supported, false, QStringLiteral("Function"), code,
                                                 QStringLiteral("Read"), QString(), QString());
        return f;
    }

    static inline std::unique_ptr<EngineStore> store;
    static inline DBModelContext* context = nullptr;
    static inline DBModelDevice* device = nullptr;
    static inline std::map<std::pair<std::uint8_t, bool>, DBModelFunction*> functions;
};

TEST_P(RequestSnapshotBuilderTest, BuildsOrRefuses) {
    const BuilderCase& c = GetParam();
    // A new Request for each case, so its fields start as created and the setup decides the rest.
    auto* request = context->create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
    ASSERT_NE(request, nullptr);
    if (c.hasDevice)
        request->setDevice(device);
    if (c.functionCode)
        request->setFunction(function(*c.functionCode, c.supported));
    // The setup runs after the Device and Function are assigned.
    c.setup(*request);

    const RequestSnapshotResult result = buildRequestSnapshot(*request);

    // When an error is expected, a built snapshot fails with its data printed. Otherwise the error
    // is compared whole, both kind and message.
    if (const auto* error = std::get_if<RequestBuildError>(&c.expected)) {
        const auto* actual = std::get_if<RequestBuildError>(&result);
        ASSERT_NE(actual, nullptr)
            << "built " << toHex(std::get<RequestExecutionSnapshot>(result).operation.data);
        EXPECT_EQ(*actual, *error) << actual->message();
        return;
    }
    const auto* snapshot = std::get_if<RequestExecutionSnapshot>(&result);
    ASSERT_NE(snapshot, nullptr) << std::get<RequestBuildError>(result).message();
    EXPECT_EQ(snapshot->operation.functionCode, *c.functionCode);
    // Compared as hex text so that a mismatch prints both byte strings.
    EXPECT_EQ(toHex(snapshot->operation.data), toHex(std::get<Bytes>(c.expected)));
    EXPECT_LE(snapshot->operation.pdu().size(), 253u); // fits one MBAP frame
}

// Test names come from the case names, so each name must be unique and valid as a gtest name.
INSTANTIATE_TEST_SUITE_P(Requests, RequestSnapshotBuilderTest, ::testing::ValuesIn(builderCases()),
                         [](const auto& info) { return info.param.name; });

// The snapshot copies the Device and the identifiers, and stays as built when the
// Request and its Device change afterwards.
TEST_F(RequestSnapshotBuilderTest, SnapshotCopiesDeviceAndIdentifiers) {
    // A host with a non-ASCII letter, plus the largest port and unit identifier the types hold.
    auto* plc = context->create<DBModelDevice>(QStringLiteral("Boiler"),
                                               QStringLiteral("plc-\u00fc.example"),
                                               std::uint16_t{65535}, std::uint8_t{255});
    auto* request = context->create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
    request->setDevice(plc);
    request->setFunction(function(3, true));
    registers(0x0010, 2)(*request);

    const auto result = buildRequestSnapshot(*request);
    ASSERT_TRUE(std::holds_alternative<RequestExecutionSnapshot>(result));
    const RequestExecutionSnapshot snapshot = std::get<RequestExecutionSnapshot>(result);
    EXPECT_EQ(snapshot.requestID, request->requestID());
    EXPECT_FALSE(snapshot.requestID.isNull());
    EXPECT_EQ(snapshot.device.deviceID, plc->deviceID());
    // The host is copied as UTF-8 text, so ü becomes the two bytes C3 BC.
    EXPECT_EQ(snapshot.device.host, "plc-\xC3\xBC.example");
    EXPECT_EQ(snapshot.device.port, 65535);
    EXPECT_EQ(snapshot.device.unitIdentifier, 255);
    EXPECT_EQ(snapshot.operation.pdu(), hex("03 00 10 00 02"));

    // Changing the Request and Device after the build must not reach the copy held in snapshot.
    request->setModBusRegisterQuantity(5);
    plc->setModBusEndpoint(QStringLiteral("other"));
    EXPECT_EQ(snapshot.device.host, "plc-\xC3\xBC.example");
    EXPECT_EQ(snapshot.operation.data, hex("00 10 00 02"));
}

// The unsupported message carries the code in decimal, and invalidConfiguration returns its
// sentence unchanged.
TEST(RequestBuildErrorTest, Messages) {
    EXPECT_EQ(RequestBuildError::unsupportedFunction(7).message(),
              "Function Code 7 is not supported.");
    EXPECT_EQ(RequestBuildError::unsupportedFunction(255).message(),
              "Function Code 255 is not supported.");
    EXPECT_EQ(RequestBuildError::invalidConfiguration("The Request is disabled.").message(),
              "The Request is disabled.");
    EXPECT_EQ(RequestBuildError::missingDevice().message(), "The Request has no Device assigned.");
    EXPECT_EQ(RequestBuildError::missingFunction().message(),
              "The Request has no Function assigned.");
}

// The stored lists normally hold 65,536 entries; a shorter one must be refused
// rather than read past its end, and a longer one must not stretch the range past
// address 65535.
TEST(MultipleWriteEncodingTest, ListLengthBoundsTheRange) {
    const std::vector<bool> tenCoils = {true, false, true,  false, true,
                                        true, false, false, true,  true};
    bool coils[10];
    std::copy(tenCoils.begin(), tenCoils.end(), coils);
    const std::span<const bool> shortCoils(coils, 10);
    // The list is indexed by absolute address and holds only addresses 0 to 9. Addresses 5 to 9
    // are on, off, off, on, on, which sets bits 0, 3 and 4: 0x19.
    EXPECT_EQ(std::get<ModbusOperation>(encodeWriteMultipleCoils(5, 5, shortCoils)).data,
              hex("00 05 00 05 01 19"));
    // Six coils from address 5 would need address 10, one past the list.
    EXPECT_EQ(std::get<std::string>(encodeWriteMultipleCoils(5, 6, shortCoils)),
              "Write Multiple Coils address range exceeds the available coil addresses.");
    // An empty list refuses even a single coil at address 0.
    EXPECT_EQ(std::get<std::string>(encodeWriteMultipleCoils(0, 1, {})),
              "Write Multiple Coils address range exceeds the available coil addresses.");

    const std::uint16_t values[3] = {1, 2, 3};
    // Addresses 1 and 2 of {1, 2, 3} hold 2 and 3, encoded after byte count 04.
    EXPECT_EQ(std::get<ModbusOperation>(encodeWriteMultipleRegisters(1, 2, values)).data,
              hex("00 01 00 02 04 00 02 00 03"));
    // Start 1 with quantity 3 reaches past the three-entry list.
    EXPECT_EQ(std::get<std::string>(encodeWriteMultipleRegisters(1, 3, values)),
              "Write Multiple Registers address range exceeds the available register addresses.");

    const std::unique_ptr<bool[]> longCoils(new bool[70000]());
    // 0xFFFF + 2 = 65537 passes the last address, so the range is refused even though the
    // 70,000-entry list is long enough.
    EXPECT_EQ(std::get<std::string>(encodeWriteMultipleCoils(
                  0xFFFF, 2, std::span<const bool>(longCoils.get(), 70000))),
              "Write Multiple Coils address range exceeds the available coil addresses.");
    const std::vector<std::uint16_t> longValues(70000, 0);
    // The same address bound applies to registers, whatever the list's length.
    EXPECT_EQ(std::get<std::string>(encodeWriteMultipleRegisters(0xFFFF, 2, longValues)),
              "Write Multiple Registers address range exceeds the available register addresses.");
}

} // namespace

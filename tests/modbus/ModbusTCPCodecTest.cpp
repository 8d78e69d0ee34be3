// The MBAP codec's boundaries: frame building, every refusal of decode in its
// order of checks, and the exception helpers of a decoded response.
#include "modbus/ModbusTCPCodec.h"

#include "support/ModbusTCPPrinting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

ModbusTCPRequest requestFor(Bytes pdu, std::uint8_t unit = 1) {
    return ModbusTCPRequest{ModbusTCPEndpoint{"127.0.0.1", 502, unit}, std::move(pdu)};
}

// Builds the seven MBAP header bytes, high byte first, from free field values, so a case can plant
// a wrong value in any single field. For example, header(0x0102, 0, 3, 1) gives 01 02 00 00 00 03
// 01.
Bytes header(std::uint16_t transaction, std::uint16_t protocol, std::uint16_t length,
             std::uint8_t unit) {
    return {static_cast<std::uint8_t>(transaction >> 8),
            static_cast<std::uint8_t>(transaction),
            static_cast<std::uint8_t>(protocol >> 8),
            static_cast<std::uint8_t>(protocol),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length),
            unit};
}

// Takes the head by value and appends the tail to it, so nested calls can join header, function
// code and padding into one frame.
Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(ModbusTCPCodec, EncodesHeaderAndPDUBigEndian) {
    // The length field 0x0006 counts the unit byte plus the five PDU bytes, and the transaction
    // 0x1234 is written high byte first as 12 34.
    const auto frame = ModbusTCPCodec::encode(requestFor({0x03, 0x00, 0x10, 0x00, 0x02}), 0x1234);
    ASSERT_TRUE(std::holds_alternative<Bytes>(frame));
    EXPECT_EQ(std::get<Bytes>(frame),
              (Bytes{0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x10, 0x00, 0x02}));
}

TEST(ModbusTCPCodec, EncodesPDULimits) {
    // A 253-byte PDU is the largest accepted. The length field becomes 253 + 1 = 254 (0x00FE) and
    // the frame 7 + 253 = 260 bytes. Transaction 0xFFFF checks that both bytes of the top value
    // are written.
    const auto longest = ModbusTCPCodec::encode(requestFor(Bytes(253, 0x10), 7), 0xFFFF);
    ASSERT_TRUE(std::holds_alternative<Bytes>(longest));
    const auto& frame = std::get<Bytes>(longest);
    EXPECT_EQ(frame.size(), 260U);
    EXPECT_EQ(frame[4], 0x00);
    EXPECT_EQ(frame[5], 0xFE);
    EXPECT_EQ(frame[6], 7);
    EXPECT_EQ(frame[0], 0xFF);
    EXPECT_EQ(frame[1], 0xFF);

    // An empty PDU, one byte over the limit (254) and a far larger one are all refused with the
    // same error, not truncated.
    for (const std::size_t size : {std::size_t{0}, std::size_t{254}, std::size_t{1000}}) {
        const auto refused = ModbusTCPCodec::encode(requestFor(Bytes(size, 0x10)), 1);
        ASSERT_TRUE(std::holds_alternative<ModbusTCPCodecError>(refused)) << size;
        EXPECT_EQ(std::get<ModbusTCPCodecError>(refused), ModbusTCPCodecError::invalidRequestPDU);
    }
}

// One decode scenario: the raw frame, the PDU of the request it answers, and the single error the
// decoder must report first.
struct DecodeCase {
    const char* name;
    Bytes frame;
    Bytes requestPDU;
    std::optional<ModbusTCPCodecError> expected; // nullopt: accepted
};

// Request: unit 1, function code 3 unless stated; expected transaction 0x0102.
const DecodeCase decodeCases[] = {
    {"sevenBytes",
     {0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01},
     {0x03},
     ModbusTCPCodecError::incompleteResponse},
    {"emptyFrame", {}, {0x03}, ModbusTCPCodecError::incompleteResponse},
    {"twoHundredSixtyOneBytesWithValidHeader",
     concat(header(0x0102, 0, 255, 1), concat({0x03}, Bytes(253, 0))),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"twoHundredSixtyOneBytesWrongTransaction",
     concat(header(0x9999, 7, 255, 9), concat({0x03}, Bytes(253, 0))),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    // The identifier is compared whole: the low byte alone matches here.
    {"transactionHighByte",
     concat(header(0x0002, 0, 3, 1), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::transactionIdentifierMismatch},
    {"wrongTransactionAndProtocol",
     concat(header(0x0103, 1, 3, 1), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::transactionIdentifierMismatch},
    // Each check comes before the next: a frame wrong in two ways reports the earlier.
    {"sevenBytesWrongTransaction",
     {0x09, 0x09, 0x00, 0x00, 0x00, 0x01, 0x01},
     {0x03},
     ModbusTCPCodecError::incompleteResponse},
    {"wrongProtocolAndLength",
     concat(header(0x0102, 1, 9, 1), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::invalidProtocolIdentifier},
    {"wrongLengthAndUnit",
     concat(header(0x0102, 0, 5, 2), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"wrongUnitAndFunctionCode",
     concat(header(0x0102, 0, 3, 2), {0x04, 0x00}),
     {0x03},
     ModbusTCPCodecError::unitIdentifierMismatch},
    {"protocolHighByte",
     concat(header(0x0102, 0x0100, 3, 1), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::invalidProtocolIdentifier},
    {"protocolLowByte",
     concat(header(0x0102, 0x0001, 3, 1), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::invalidProtocolIdentifier},
    {"lengthFieldOneInEightBytes",
     concat(header(0x0102, 0, 1, 1), {0x03}),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"lengthFieldThreeInEightBytes",
     concat(header(0x0102, 0, 3, 1), {0x03}),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"lengthFieldFiveInTwelveBytes",
     concat(header(0x0102, 0, 5, 1), {0x03, 0, 0, 0, 0}),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"lengthField255",
     concat(header(0x0102, 0, 255, 1), concat({0x03}, Bytes(248, 0))),
     {0x03},
     ModbusTCPCodecError::invalidADULength},
    {"wrongUnitIdentifier",
     concat(header(0x0102, 0, 3, 2), {0x03, 0x00}),
     {0x03},
     ModbusTCPCodecError::unitIdentifierMismatch},
    {"sameFunctionCode",
     concat(header(0x0102, 0, 5, 1), {0x03, 0x02, 0x00, 0x2A}),
     {0x03},
     std::nullopt},
    {"shortestFrame", concat(header(0x0102, 0, 2, 1), {0x03}), {0x03}, std::nullopt},
    {"longestFrame",
     concat(header(0x0102, 0, 254, 1), concat({0x03}, Bytes(252, 0xAB))),
     {0x03},
     std::nullopt},
    {"exceptionTwoBytes", concat(header(0x0102, 0, 3, 1), {0x83, 0x02}), {0x03}, std::nullopt},
    {"exceptionThreeBytes",
     concat(header(0x0102, 0, 4, 1), {0x83, 0x02, 0x00}),
     {0x03},
     ModbusTCPCodecError::malformedExceptionResponse},
    {"exceptionOneByte",
     concat(header(0x0102, 0, 2, 1), {0x83}),
     {0x03},
     ModbusTCPCodecError::malformedExceptionResponse},
    {"otherFunctionCode",
     concat(header(0x0102, 0, 3, 1), {0x04, 0x00}),
     {0x03},
     ModbusTCPCodecError::functionCodeMismatch},
    {"otherFunctionsException",
     concat(header(0x0102, 0, 3, 1), {0x84, 0x02}),
     {0x03},
     ModbusTCPCodecError::functionCodeMismatch},
    {"highFunctionCodeEchoed", concat(header(0x0102, 0, 3, 1), {0x83, 0x02}), {0x83}, std::nullopt},
    {"emptyRequestPDU",
     concat(header(0x0102, 0, 3, 1), {0x03, 0x00}),
     {},
     ModbusTCPCodecError::functionCodeMismatch},
};

// An empty fixture; it only lets each DecodeCase run as its own named test.
class ModbusTCPCodecDecode : public testing::TestWithParam<DecodeCase> {};

// The cases pin this order of checks. First, fewer than 8 bytes is incompleteResponse. Over 260
// bytes is invalidADULength. Then come the transaction identifier, the protocol identifier (both
// bytes zero), the length field (frame size minus 6) and the unit identifier. Last is the function
// code, which must equal the request's or be that code with 0x80 set. An exception response must
// be exactly two PDU bytes.
TEST_P(ModbusTCPCodecDecode, ChecksInOrder) {
    const DecodeCase& c = GetParam();
    const auto request = requestFor(c.requestPDU);
    const auto decoded = ModbusTCPCodec::decode(c.frame, request, 0x0102);
    // Both overloads (copying and moving the frame) agree.
    const auto decodedFromSpan =
        ModbusTCPCodec::decode(std::span<const std::uint8_t>(c.frame), request, 0x0102);
    // Both results are compared whole, errors included, so the two entry points cannot drift apart
    // on any case.
    EXPECT_EQ(decoded, decodedFromSpan);
    if (c.expected) {
        ASSERT_TRUE(std::holds_alternative<ModbusTCPCodecError>(decoded));
        // Comparing through toString makes a failure print the error names rather than raw enum
        // values.
        EXPECT_EQ(toString(std::get<ModbusTCPCodecError>(decoded)), toString(*c.expected));
        return;
    }
    // The streamed text is only built when the assertion fails, and then decoded holds an error,
    // so std::get cannot throw here.
    ASSERT_TRUE(std::holds_alternative<ModbusTCPResponse>(decoded))
        << toString(std::get<ModbusTCPCodecError>(decoded));
    const auto& response = std::get<ModbusTCPResponse>(decoded);
    // The response keeps the frame byte for byte, and its PDU is everything after the seven header
    // bytes. For example, sameFunctionCode yields 03 02 00 2A.
    EXPECT_EQ(response.rawFrame, c.frame);
    EXPECT_EQ(response.pdu, Bytes(c.frame.begin() + 7, c.frame.end()));
    // The identifier echoed back is the expected one, because a mismatch would already have been
    // refused.
    EXPECT_EQ(response.transactionIdentifier, 0x0102);
    EXPECT_EQ(response.unitIdentifier, 1);
}

// Each test takes its case name, which holds only letters and digits as gtest names require.
INSTANTIATE_TEST_SUITE_P(Frames, ModbusTCPCodecDecode, testing::ValuesIn(decodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModbusTCPCodec, ExceptionHelpers) {
    struct Case {
        Bytes pdu;
        bool isException;
        std::optional<std::uint8_t> code;
    };
    // The rules shown here: a PDU is an exception when its first byte has bit 0x80 set, even with
    // nothing else (0x80 itself counts). An exception code is given only for a two-byte exception
    // PDU. An empty PDU is not an exception.
    const Case cases[] = {
        {{0x83, 0x02}, true, 2},
        {{0x83}, true, std::nullopt},
        {{0x83, 0x02, 0x00}, true, {}},
        {{0x03, 0x02}, false, {}},
        {{}, false, {}},
        {{0x80, 0xFF}, true, 0xFF},
    };
    for (const Case& c : cases) {
        // Only pdu is set; both helpers must work from it alone, whatever the other fields hold by
        // default.
        ModbusTCPResponse response;
        response.pdu = c.pdu;
        // Printing the PDU names the failing row, since the loop gives no other label.
        EXPECT_EQ(response.isException(), c.isException) << testing::PrintToString(c.pdu);
        EXPECT_EQ(response.exceptionCode(), c.code) << testing::PrintToString(c.pdu);
    }
}

TEST(ModbusTCPCodec, ErrorTextsAreCaseNames) {
    // Each of the eight errors must print exactly as its enumerator is spelled, which the decode
    // test's failure messages rely on.
    const std::pair<ModbusTCPCodecError, const char*> names[] = {
        {ModbusTCPCodecError::invalidRequestPDU, "invalidRequestPDU"},
        {ModbusTCPCodecError::incompleteResponse, "incompleteResponse"},
        {ModbusTCPCodecError::invalidADULength, "invalidADULength"},
        {ModbusTCPCodecError::invalidProtocolIdentifier, "invalidProtocolIdentifier"},
        {ModbusTCPCodecError::transactionIdentifierMismatch, "transactionIdentifierMismatch"},
        {ModbusTCPCodecError::unitIdentifierMismatch, "unitIdentifierMismatch"},
        {ModbusTCPCodecError::functionCodeMismatch, "functionCodeMismatch"},
        {ModbusTCPCodecError::malformedExceptionResponse, "malformedExceptionResponse"},
    };
    // Structured bindings split each pair so a failure shows both the produced and the expected
    // text.
    for (const auto& [error, name] : names) {
        EXPECT_EQ(toString(error), name);
    }
}

} // namespace

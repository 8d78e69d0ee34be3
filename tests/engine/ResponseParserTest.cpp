/*
 * Table-driven tests for the Modbus response parser and for the lossy UTF-8 decoder. Each
 * ParserCase pairs a requested function code and the request data after that code with an answer
 * PDU and one expected outcome: decoded data, an exception answer with its code, or a
 * ResponseParseError. One parameterised test wraps each PDU in a ModbusTCPResponse, calls
 * parseResponse and compares the resulting variant, including error messages, with the case.
 * Further tests check the direct identification parser against parseResponse, the error messages,
 * and how decodeUtf8Lossy replaces broken sequences.
 */
#include "engine/ResponseParser.h"
#include "engine/LossyUtf8Decoder.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Data = ModbusResponseData;

// Builds filler payloads for the largest cases, such as 250 bytes of 0xFF that carry 2000 coils.
Bytes repeat(std::uint8_t value, std::size_t count) {
    return Bytes(count, value);
}

// The pattern lists states lowest address first, the order the parser returns them, and any
// character other than '1' counts as off; for the answer bytes CD 01, 0xCD read from its low bit
// gives 1,0,1,1,0,0,1,1 and 0x01 gives 1,0, which is "1011001110".
std::vector<bool> bits(const std::string& pattern) // "1011" -> on, off, on, on
{
    std::vector<bool> states;
    for (char c : pattern)
        states.push_back(c == '1');
    return states;
}

// Expected outcome of a Modbus exception reply; only its exception code is compared, and the test
// also requires empty data.
struct ExceptionAnswer {
    std::uint8_t code;
};

using Expected = std::variant<Data, ExceptionAnswer, ResponseParseError>;

// One table row; name becomes the gtest parameter name, requestData holds the request PDU without
// its function code, and pdu is the answer starting with its function code.
struct ParserCase {
    std::string name;
    std::uint8_t functionCode;
    Bytes requestData;
    Bytes pdu;
    Expected expected;
};

// Keeps table rows short; the message text is part of the equality the test checks, so it must
// match the parser's wording exactly.
ResponseParseError malformed(const char* sentence) {
    return ResponseParseError::malformed(sentence);
}
// Shared expectation for every case whose byte counts disagree with the actual PDU or request
// length.
const ResponseParseError invalidLength = ResponseParseError::invalidLength();

// Expected code 43 result, with arguments in the order of the answer header: Read Device ID code,
// conformity level, more-follows flag, next object ID, then the decoded objects.
Data identification(std::uint8_t code, std::uint8_t conformity, bool moreFollows, std::uint8_t next,
                    std::vector<DeviceIdentificationObject> objects) {
    return Data{
        DeviceIdentificationResponse{code, conformity, moreFollows, next, std::move(objects)}};
}

// The basic-category answer with three objects: "ABC", "X" and an empty text.
const Bytes basicObjects = hex("03 00 03 41 42 43 01 01 58 02 00");

// Where several faults could apply, the row shows which check wins:
// "IndividualObjectOtherIDBeforeTrailing" expects the object ID error rather than the
// trailing-data error, "IndividualObjectTruncatedBeforeOtherID" expects the truncation error
// instead, and the code 2 rows show that Discrete Inputs errors use the Read Coils wording.
std::vector<ParserCase> parserCases() {
    // The decoded form of basicObjects, whose bytes are a count of 3 followed by ID, length and
    // text for each object.
    const std::vector<DeviceIdentificationObject> basic = {{0x00, "ABC"}, {0x01, "X"}, {0x02, ""}};
    // For reads, a byte count that disagrees with the bytes actually present gives invalidLength,
    // while one that disagrees with the requested quantity is malformed: 10 coils need 2 bytes (10
    // bits rounded up to whole bytes) and 3 registers need 6. Request quantities outside 1..2000
    // (0x07D0) for bits and 1..125 (0x7D) for registers are refused even when the answer agrees
    // with them. Exception answers are recognised from the PDU's own first byte, so 0x83 counts as
    // an exception even when code 1 was requested.
    std::vector<ParserCase> cases = {
        // Shape checks that come before the function code.
        {"EmptyPDU", 3, hex("00 00 00 01"), {}, invalidLength},
        {"EmptyPDUForIdentification", 43, hex("0E 01 00"), {}, invalidLength},
        {"ExceptionAnswer", 3, hex("00 00 00 01"), hex("83 02"), ExceptionAnswer{2}},
        {"ExceptionAnswerOtherRequestedCode", 1, hex("00 00 00 01"), hex("83 02"),
         ExceptionAnswer{2}},
        {"ExceptionWithoutCode", 3, hex("00 00 00 01"), hex("83"),
         malformed("Malformed Modbus exception response.")},
        {"ExceptionTooLong", 3, hex("00 00 00 01"), hex("83 02 00"),
         malformed("Malformed Modbus exception response.")},
        {"FunctionCodeMismatch", 3, hex("00 00 00 01"), hex("04 02 00 01"),
         ResponseParseError::functionCodeMismatch()},
        {"UnsupportedCode",
         7,
         {},
         hex("07 00"),
         malformed("No response parser is implemented for Function Code 7.")},

        // Code 1 and 2: read bits.
        {"Coils", 1, hex("00 13 00 0A"), hex("01 02 CD 01"),
         Data{Data::ReadBits{0x0013, bits("1011001110")}}},
        {"CoilsSpareBitsIgnored", 1, hex("00 00 00 03"), hex("01 01 FD"),
         Data{Data::ReadBits{0, bits("101")}}},
        {"CoilsMaximum", 1, hex("FF FF 00 01"), hex("01 01 01"),
         Data{Data::ReadBits{0xFFFF, bits("1")}}},
        {"Coils2000", 1, hex("00 00 07 D0"), hex("01 FA") + repeat(0xFF, 250),
         Data{Data::ReadBits{0, std::vector<bool>(2000, true)}}},
        {"CoilsValueShort", 1, hex("00 13 00 0A"), hex("01 02 CD"), invalidLength},
        {"CoilsValueLong", 1, hex("00 13 00 0A"), hex("01 02 CD 01 00"), invalidLength},
        {"CoilsNoByteCount", 1, hex("00 13 00 0A"), hex("01"), invalidLength},
        {"CoilsByteCount", 1, hex("00 13 00 0A"), hex("01 01 CD"),
         malformed("Read Coils response has an unexpected byte count.")},
        {"CoilsRequestShort", 1, hex("00 13 00"), hex("01 02 CD 01"), invalidLength},
        {"CoilsRequestLong", 1, hex("00 13 00 0A 00"), hex("01 02 CD 01"), invalidLength},
        {"CoilsRequestQuantity0", 1, hex("00 13 00 00"), hex("01 00"),
         malformed("Invalid Read Coils quantity in request.")},
        {"CoilsRequestQuantity2001", 1, hex("00 00 07 D1"), hex("01 FB") + repeat(0, 251),
         malformed("Invalid Read Coils quantity in request.")},
        {"DiscreteInputs", 2, hex("00 C4 00 16"), hex("02 03 AC DB 35"),
         Data{Data::ReadBits{0x00C4, bits("0011010111011011101011")}}},
        {"DiscreteInputsByteCountNamesCoils", 2, hex("00 C4 00 16"), hex("02 02 AC DB"),
         malformed("Read Coils response has an unexpected byte count.")},
        {"DiscreteInputsQuantity0NamesCoils", 2, hex("00 C4 00 00"), hex("02 00"),
         malformed("Invalid Read Coils quantity in request.")},

        // Codes 3 and 4: read registers.
        {"HoldingRegisters", 3, hex("00 6B 00 03"), hex("03 06 02 2B 00 00 00 64"),
         Data{Data::ReadRegisters{0x006B, {0x022B, 0x0000, 0x0064}}}},
        {"HoldingRegisters125", 3, hex("FF 83 00 7D"), hex("03 FA") + repeat(0xAB, 250),
         Data{Data::ReadRegisters{0xFF83, std::vector<std::uint16_t>(125, 0xABAB)}}},
        {"HoldingRegistersShort", 3, hex("00 6B 00 03"), hex("03 06 02 2B 00 00"), invalidLength},
        {"HoldingRegistersOddLength", 3, hex("00 6B 00 03"), hex("03 06 02 2B 00 00 00 64 00"),
         invalidLength},
        {"HoldingRegistersNoByteCount", 3, hex("00 6B 00 03"), hex("03"), invalidLength},
        {"HoldingRegistersByteCount", 3, hex("00 6B 00 03"), hex("03 04 02 2B 00 00"),
         malformed("Read Holding Registers response has an unexpected byte count.")},
        {"HoldingRegistersQuantity0", 3, hex("00 6B 00 00"), hex("03 00"),
         malformed("Invalid Read Holding Registers quantity in request.")},
        {"HoldingRegistersQuantity126", 3, hex("00 00 00 7E"), hex("03 FC") + repeat(0, 252),
         malformed("Invalid Read Holding Registers quantity in request.")},
        {"HoldingRegistersRequestShort", 3, hex("00 6B"), hex("03 02 00 01"), invalidLength},
        {"InputRegisters", 4, hex("00 08 00 01"), hex("04 02 00 0A"),
         Data{Data::ReadRegisters{0x0008, {0x000A}}}},
        {"InputRegistersByteCount", 4, hex("00 08 00 01"), hex("04 04 00 0A 00 0B"),
         malformed("Read Input Registers response has an unexpected byte count.")},
        {"InputRegistersQuantity126", 4, hex("00 08 00 7E"), hex("04 02 00 0A"),
         malformed("Invalid Read Input Registers quantity in request.")},
        {"InputRegistersLong", 4, hex("00 08 00 01"), hex("04 02 00 0A 00"), invalidLength},

        // Codes 5 and 6: exact echo.
        {"SingleCoilOn", 5, hex("00 AC FF 00"), hex("05 00 AC FF 00"),
         Data{Data::WriteSingleCoil{0x00AC, true}}},
        {"SingleCoilOff", 5, hex("00 AC 00 00"), hex("05 00 AC 00 00"),
         Data{Data::WriteSingleCoil{0x00AC, false}}},
        {"SingleCoilStateMismatch", 5, hex("00 AC FF 00"), hex("05 00 AC 00 00"),
         malformed("Write Single Coil response does not match the request.")},
        {"SingleCoilAddressMismatch", 5, hex("00 AC FF 00"), hex("05 00 AD FF 00"),
         malformed("Write Single Coil response does not match the request.")},
        {"SingleCoilShort", 5, hex("00 AC FF 00"), hex("05 00 AC FF"), invalidLength},
        {"SingleCoilLong", 5, hex("00 AC FF 00"), hex("05 00 AC FF 00 00"), invalidLength},
        {"SingleCoilRequestShort", 5, hex("00 AC FF"), hex("05 00 AC FF 00"), invalidLength},
        {"SingleRegister", 6, hex("00 01 00 03"), hex("06 00 01 00 03"),
         Data{Data::WriteSingleRegister{0x0001, 0x0003}}},
        {"SingleRegisterValueMismatch", 6, hex("00 01 00 03"), hex("06 00 01 00 04"),
         malformed("Write Single Register response does not match the request.")},
        {"SingleRegisterShort", 6, hex("00 01 00 03"), hex("06 00 01"), invalidLength},

        // Codes 15 and 16: echo of start and quantity.
        {"MultipleCoils", 15, hex("00 13 00 0A 02 CD 01"), hex("0F 00 13 00 0A"),
         Data{Data::WriteMultipleCoils{0x0013, 10}}},
        {"MultipleCoilsQuantityMismatch", 15, hex("00 13 00 0A 02 CD 01"), hex("0F 00 13 00 0B"),
         malformed("Write Multiple Coils response does not match the request.")},
        {"MultipleCoilsLong", 15, hex("00 13 00 0A 02 CD 01"), hex("0F 00 13 00 0A 02"),
         invalidLength},
        {"MultipleCoilsRequestShort", 15, hex("00 13 00"), hex("0F 00 13 00 0A"), invalidLength},
        {"MultipleRegisters", 16, hex("00 01 00 02 04 00 0A 01 02"), hex("10 00 01 00 02"),
         Data{Data::WriteMultipleRegisters{1, 2}}},
        {"MultipleRegistersQuantityMismatch", 16, hex("00 01 00 02 04 00 0A 01 02"),
         hex("10 00 01 00 03"),
         malformed("Write Multiple Registers response does not match the request.")},
        {"MultipleRegistersStartMismatch", 16, hex("00 01 00 02 04 00 0A 01 02"),
         hex("10 00 02 00 02"),
         malformed("Write Multiple Registers response does not match the request.")},
        {"MultipleRegistersShort", 16, hex("00 01 00 02 04 00 0A 01 02"), hex("10 00 01 00"),
         invalidLength},

        // Code 43: Read Device Identification.
        {"Identification", 43, hex("0E 01 00"), hex("2B 0E 01 01 00 00") + basicObjects,
         identification(1, 0x01, false, 0, basic)},
        {"IdentificationMoreFollows", 43, hex("0E 01 00"), hex("2B 0E 01 01 FF 02") + basicObjects,
         identification(1, 0x01, true, 2, basic)},
        {"IdentificationMoreFollowsInvalid", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 01 00") + basicObjects, malformed("Invalid More Follows value.")},
        {"IdentificationMoreFollowsInvalidWithNext", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 01 02") + basicObjects, malformed("Invalid More Follows value.")},
        {"IdentificationNextWithoutMoreFollows", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 02") + basicObjects,
         malformed("Next Object ID must be zero when More Follows is false.")},
        {"IdentificationNoObjects", 43, hex("0E 02 00"), hex("2B 0E 02 82 00 00 00"),
         identification(2, 0x82, false, 0, {})},
        {"IdentificationConformity83", 43, hex("0E 03 00"), hex("2B 0E 03 83 00 00 00"),
         identification(3, 0x83, false, 0, {})},
        {"IdentificationConformityInvalid", 43, hex("0E 01 00"),
         hex("2B 0E 01 04 00 00") + basicObjects,
         malformed("Invalid Device Identification conformity level.")},
        {"IdentificationConformityZero", 43, hex("0E 01 00"), hex("2B 0E 01 00 00 00 00"),
         malformed("Invalid Device Identification conformity level.")},
        {"IdentificationPrivateObjectsLeftOut", 43, hex("0E 03 00"),
         hex("2B 0E 03 83 00 00 04 80 02 5A 5A 00 01 41 07 01 42 06 01 43"),
         identification(3, 0x83, false, 0, {{0x00, "A"}, {0x06, "C"}})},
        {"IdentificationDuplicateObjectsKept", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00 02 00 01 41 00 01 42"),
         identification(1, 0x01, false, 0, {{0x00, "A"}, {0x00, "B"}})},
        {"IdentificationTrailingByte", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00") + basicObjects + hex("00"),
         malformed("Unexpected trailing data in identification response.")},
        {"IdentificationValueTruncated", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00 01 00 05 41 42"),
         malformed("Incomplete identification object value.")},
        {"IdentificationHeaderTruncated", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00 02 00 01 41 01"),
         malformed("Incomplete identification object header.")},
        {"IdentificationCountBeyondData", 43, hex("0E 01 00"), hex("2B 0E 01 01 00 00 01"),
         malformed("Incomplete identification object header.")},
        {"IdentificationTooShort", 43, hex("0E 01 00"), hex("2B 0E 01 01 00 00"),
         malformed("Read Device Identification response is too short.")},
        {"IdentificationRequestShort", 43, hex("0E 01"), hex("2B 0E 01 01 00 00 00"),
         malformed("Invalid Read Device Identification request data.")},
        {"IdentificationRequestLong", 43, hex("0E 01 00 00"), hex("2B 0E 01 01 00 00 00"),
         malformed("Invalid Read Device Identification request data.")},
        {"IdentificationAnswerMEIType", 43, hex("0E 01 00"), hex("2B 0D 01 01 00 00 00"),
         malformed("Unexpected MEI Type.")},
        {"IdentificationRequestMEIType", 43, hex("0D 01 00"), hex("2B 0E 01 01 00 00 00"),
         malformed("Unexpected MEI Type.")},
        {"IdentificationCodeMismatch", 43, hex("0E 01 00"), hex("2B 0E 02 01 00 00 00"),
         malformed("Read Device ID Code does not match the request.")},
        {"IdentificationInvalidUtf8", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00 01 00 03 41 FF 42"),
         identification(1, 0x01, false, 0,
                        {{0x00, "A\xEF\xBF\xBD"
                                "B"}})},
        {"IdentificationEmbeddedNul", 43, hex("0E 01 00"),
         hex("2B 0E 01 01 00 00 01 01 03 41 00 42"),
         identification(1, 0x01, false, 0, {{0x01, std::string("A\0B", 3)}})},
        {"IdentificationUtf8Text", 43, hex("0E 01 00"), hex("2B 0E 01 01 00 00 01 00 03 C3 A9 21"),
         identification(1, 0x01, false, 0, {{0x00, "\xC3\xA9!"}})},

        // Code 43 asking for one specific object (Read Device ID code 4).
        {"IndividualObject", 43, hex("0E 04 05"), hex("2B 0E 04 02 00 00 01 05 03 41 42 43"),
         identification(4, 0x02, false, 0, {{0x05, "ABC"}})},
        {"IndividualObjectOtherID", 43, hex("0E 04 05"), hex("2B 0E 04 02 00 00 01 03 01 41"),
         malformed("Returned Object ID does not match the requested Object ID.")},
        {"IndividualObjectOtherIDBeforeTrailing", 43, hex("0E 04 05"),
         hex("2B 0E 04 02 00 00 01 03 01 41 00"),
         malformed("Returned Object ID does not match the requested Object ID.")},
        {"IndividualObjectTruncatedBeforeOtherID", 43, hex("0E 04 05"),
         hex("2B 0E 04 02 00 00 01 03 04 41"),
         malformed("Incomplete identification object value.")},
        {"IndividualObjectMoreFollows", 43, hex("0E 04 05"), hex("2B 0E 04 02 FF 06 01 05 01 41"),
         malformed("Invalid continuation information for Individual Object Identification.")},
        {"IndividualObjectMoreFollowsNoNext", 43, hex("0E 04 05"),
         hex("2B 0E 04 02 FF 00 01 05 01 41"),
         malformed("Invalid continuation information for Individual Object Identification.")},
        {"IndividualObjectTwoObjects", 43, hex("0E 04 05"),
         hex("2B 0E 04 02 00 00 02 05 01 41 06 01 42"),
         malformed("Individual Object Identification must return exactly one object.")},
        {"IndividualObjectNoObject", 43, hex("0E 04 05"), hex("2B 0E 04 02 00 00 00"),
         malformed("Individual Object Identification must return exactly one object.")},
        {"IndividualPrivateObjectLeftOut", 43, hex("0E 04 80"),
         hex("2B 0E 04 82 00 00 01 80 01 41"), identification(4, 0x82, false, 0, {})},
    };
    // In the remaining groups, codes 5 and 6 must echo the request exactly, and 15 and 16 must
    // echo its start and quantity. For code 43, more-follows must be 0x00 or 0xFF, and the next
    // object ID must be zero without it. The table accepts conformity 0x01, 0x82 and 0x83 but
    // refuses 0x00 and 0x04. Objects 0x07 and 0x80 are parsed yet dropped from the result.
    // Duplicate IDs keep their order, NUL bytes stay, and invalid UTF-8 becomes U+FFFD.
    return cases;
}

// Fixture without state; each instance receives one ParserCase through GetParam.
class ResponseParserTableTest : public ::testing::TestWithParam<ParserCase> {};

// Turns an error into short text for failure output; any error that is neither InvalidLength nor
// FunctionCodeMismatch is read as the Malformed alternative to print its message.
std::string describe(const ResponseParseError& error) {
    if (error.is<ResponseParseError::InvalidLength>())
        return "invalidLength";
    if (error.is<ResponseParseError::FunctionCodeMismatch>())
        return "functionCodeMismatch";
    return "malformed(" + error.get<ResponseParseError::Malformed>()->message + ")";
}

TEST_P(ResponseParserTableTest, ParsesOrRefuses) {
    const ParserCase& c = GetParam();
    ModbusTCPResponse response;
    // Fixed, non-zero identifiers let the rawResponse comparison below show that the parser
    // carries the whole response through unchanged.
    response.transactionIdentifier = 0x1234;
    response.unitIdentifier = 0x11;
    response.pdu = c.pdu;
    // The frame starts with the same transaction and unit identifiers followed by the PDU, with
    // zero protocol and length bytes; it is compared only as part of rawResponse.
    response.rawFrame = hex("12 34 00 00 00 00 11") + c.pdu;

    // The function code passed here is the requested one, not the PDU's first byte, which is how
    // the mismatch and exception rows are built.
    const ResponseParseResult result = parseResponse(response, c.functionCode, c.requestData);

    // Error rows end here; the early return keeps the success checks from reading a result that
    // holds no ParsedModbusResponse.
    if (const auto* error = std::get_if<ResponseParseError>(&c.expected)) {
        const auto* actual = std::get_if<ResponseParseError>(&result);
        // ASSERT stops the test before actual, which may be null, is dereferenced.
        ASSERT_NE(actual, nullptr) << "expected " << describe(*error) << ", parsed an answer";
        EXPECT_EQ(*actual, *error) << describe(*actual);
        return;
    }
    const auto* parsed = std::get_if<ParsedModbusResponse>(&result);
    // On a failed parse the message names the error so the failing row is easy to diagnose.
    ASSERT_NE(parsed, nullptr) << describe(std::get<ResponseParseError>(result));
    EXPECT_EQ(parsed->rawResponse, response);
    // An exception answer carries its code in the response type and no decoded data.
    if (const auto* exception = std::get_if<ExceptionAnswer>(&c.expected)) {
        EXPECT_EQ(parsed->responseType, ModbusResponseType::exception(exception->code));
        EXPECT_TRUE(parsed->data.is<Data::None>());
    } else {
        EXPECT_EQ(parsed->responseType, ModbusResponseType::normal());
        EXPECT_EQ(parsed->data, std::get<Data>(c.expected));
    }
}

// Row names become test names, so each must be unique and consist only of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, ResponseParserTableTest, ::testing::ValuesIn(parserCases()),
                         [](const auto& info) { return info.param.name; });

// The per-code parsers see only the PDU and the request data; the identification
// loop relies on them through parseResponse, so one direct check suffices.
TEST(ResponseParserTest, PerCodeParserMatchesParseResponse) {
    // The same basic-category answer the table uses, PDU including its 0x2B function code.
    const Bytes pdu = hex("2B 0E 01 01 00 00") + basicObjects;
    // The per-code parser takes the full PDU and the request data and returns either decoded data
    // or an error.
    const ResponseDataResult direct = parseDeviceIdentificationResponse(pdu, hex("0E 01 00"));
    ASSERT_TRUE(std::holds_alternative<Data>(direct));
    // Only the PDU is set; the identifiers keep their defaults because only the decoded data is
    // compared.
    ModbusTCPResponse response;
    response.pdu = pdu;
    const auto viaParse =
        std::get<ParsedModbusResponse>(parseResponse(response, 43, hex("0E 01 00")));
    EXPECT_EQ(viaParse.data, std::get<Data>(direct));
}

// These are the texts shown to the user; a malformed error reports its own sentence unchanged.
TEST(ResponseParseErrorTest, MessagesForTheExecution) {
    EXPECT_EQ(ResponseParseError::invalidLength().message(),
              "The Modbus response has an invalid length.");
    EXPECT_EQ(ResponseParseError::functionCodeMismatch().message(),
              "The response Function Code does not match the Request.");
    EXPECT_EQ(ResponseParseError::malformed("Unexpected MEI Type.").message(),
              "Unexpected MEI Type.");
}

// One decoder row: raw input bytes and the UTF-8 text expected back.
struct Utf8Case {
    std::string name;
    Bytes input;
    std::string expected;
};

// UTF-8 encoding of U+FFFD, the replacement character the decoder emits for each invalid unit.
const std::string fffd = "\xEF\xBF\xBD";

class LossyUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// The decoder takes the raw bytes and returns std::string, so embedded NULs must survive in the
// result.
TEST_P(LossyUtf8Test, Decodes) {
    EXPECT_EQ(decodeUtf8Lossy(GetParam().input), GetParam().expected);
}

// The replacement counts fix the rule: a valid but cut-off prefix becomes one U+FFFD, as E2 82
// before 41 gives one replacement then "A", while a byte that cannot continue the sequence is
// replaced on its own, so C0 80 gives two, ED A0 80 three and F4 90 80 80 four.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LossyUtf8Test,
    ::testing::Values(Utf8Case{"Empty", {}, ""}, Utf8Case{"Ascii", hex("41 42"), "AB"},
                      Utf8Case{"EmbeddedNul", hex("00 41 00"), std::string("\0A\0", 3)},
                      Utf8Case{"TwoThreeFourBytes", hex("C3 A9 E2 82 AC F0 9F 98 80"),
                               "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      Utf8Case{"HighestCodePoint", hex("F4 8F BF BF"), "\xF4\x8F\xBF\xBF"},
                      Utf8Case{"LoneContinuation", hex("80 41"), fffd + "A"},
                      Utf8Case{"OverlongTwoByte", hex("C0 80"), fffd + fffd},
                      Utf8Case{"OverlongThreeByte", hex("E0 80 80"), fffd + fffd + fffd},
                      Utf8Case{"Surrogate", hex("ED A0 80"), fffd + fffd + fffd},
                      Utf8Case{"AboveUnicode", hex("F4 90 80 80"), fffd + fffd + fffd + fffd},
                      Utf8Case{"InvalidLead", hex("F5 FF FE"), fffd + fffd + fffd},
                      Utf8Case{"TruncatedAtEnd", hex("41 E2 82"), "A" + fffd},
                      Utf8Case{"TruncatedBeforeAscii", hex("E2 82 41 F0 9F 98 42"),
                               fffd + "A" + fffd + "B"}),
    [](const auto& info) { return info.param.name; });

} // namespace

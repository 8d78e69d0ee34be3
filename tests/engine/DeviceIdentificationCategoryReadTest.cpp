// The identification algorithm against scripted read results, without a
// network: which reads it sends and what it makes of every kind of answer.
#include "engine/DeviceIdentificationExecution.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Outcome = DeviceIdentificationCategoryOutcome;
using Failure = DeviceIdentificationFailure;
using Objects = std::vector<DeviceIdentificationObject>;
using Read = std::pair<std::uint8_t, std::uint8_t>; // category, object ID

// Wraps one Device Identification response page in a successful execution result: the category it
// answers, the conformity level, whether more follows, the next object ID to ask for, and the
// objects it carries.
RequestExecutionResult page(std::uint8_t category, std::uint8_t conformity, bool moreFollows,
                            std::uint8_t nextObjectID, Objects objects) {
    DeviceIdentificationResponse response{category, conformity, moreFollows, nextObjectID,
                                          std::move(objects)};
    return RequestExecutionResult::success(ParsedModbusResponse{
        ModbusResponseType::normal(), ModbusResponseData{std::move(response)}, {}});
}

// Each ID gets the text value N, so {0, 1} gives value 0 and value 1. Repeated IDs stay repeated,
// which the duplicate cases rely on.
Objects objects(std::initializer_list<std::uint8_t> ids) {
    Objects list;
    for (const std::uint8_t id : ids) {
        list.push_back({id, "value " + std::to_string(id)});
    }
    return list;
}

// The collected result expected for one category.
DeviceIdentificationResult result(std::uint8_t category, std::uint8_t conformity,
                                  Objects collected) {
    return {category, conformity, std::move(collected)};
}

// In these tables the basic category owns objects 0 to 2 and the regular category owns objects 3
// to 6, the split that the skip cases depend on.
const Outcome basicSuccess = Outcome::success(result(0x01, 0x01, objects({0, 1, 2})));
const Outcome regularSuccess = Outcome::success(result(0x02, 0x01, objects({3, 4, 5, 6})));

// Answers reads from a table keyed by category and object ID (exception 2 for
// anything else), records every read and can request a stop during a read.
struct ScriptedReads {
    // Scripted answer for each (category, object ID) read; any read not listed gets exception 2.
    std::map<Read, RequestExecutionResult> answers;
    // Every read, in the order it was sent.
    std::vector<Read> reads;
    std::vector<RequestExecutionSnapshot> snapshots;
    // Shared by run() and the performer. Its token is what the algorithm watches, so a stop
    // requested before run() or during a read reaches it.
    std::stop_source stopSource;
    // When set, a stop is requested while this read is in progress, before its answer is returned.
    std::optional<Read> stopDuring;

    // Every read must be function 0x2B with three data bytes: MEI type 0x0E, then category and
    // object ID. Those last two bytes key the table.
    ModbusRequestPerformer performer() {
        return [this](const RequestExecutionSnapshot& snapshot, std::uint8_t functionCode,
                      std::vector<std::uint8_t> data) -> QCoro::Task<RequestExecutionResult> {
            EXPECT_EQ(functionCode, 0x2B);
            EXPECT_EQ(data.size(), 3u);
            EXPECT_EQ(data.at(0), 0x0E);
            const Read read{data.at(1), data.at(2)};
            reads.push_back(read);
            snapshots.push_back(snapshot);
            // The answer still comes back after the stop, so the algorithm has to check the token
            // after the read rather than rely on the read failing.
            if (stopDuring == read) {
                stopSource.request_stop();
            }
            const auto answer = answers.find(read);
            co_return answer != answers.end() ? answer->second
                                              : RequestExecutionResult::modbusException(2);
        };
    }

    // The default data asks for the basic category from object 0. The snapshot's IDs and device
    // only give the performer something to pass on; waitFor drives the whole identification to its
    // end.
    RequestExecutionResult run(std::vector<std::uint8_t> data = {0x0E, 0x01, 0x00}) {
        RequestExecutionSnapshot snapshot;
        snapshot.requestID = QUuid::createUuid();
        snapshot.device = {QUuid::createUuid(), "127.0.0.1", 1502, 7};
        snapshot.operation = {0x2B, std::move(data)};
        return QCoro::waitFor(
            executeDeviceIdentification(snapshot, performer(), stopSource.get_token()));
    }
};

// On any other kind of result, the failure is recorded and an empty result returned, so the
// comparisons that follow fail instead of dereferencing null.
DeviceIdentificationExecutionResult identification(const RequestExecutionResult& result) {
    const auto* value = result.get<RequestExecutionResult::DeviceIdentification>();
    EXPECT_NE(value, nullptr) << describe(result);
    return value != nullptr ? value->result : DeviceIdentificationExecutionResult{};
}

struct CategoryCase {
    const char* name;
    std::map<Read, RequestExecutionResult>
        answers; // the regular category answers in full unless given
    Outcome basic;
    std::vector<Read> basicReads;
};

class BasicCategoryTest : public ::testing::TestWithParam<CategoryCase> {};

// Expected failure when a page's next object ID does not move past the one just read, as when page
// (1,1) asks for 1 again.
const Failure nonProgressing = Failure::invalidResponse(DeviceIdentificationText::nonProgressing);

// Worked cases: ThreePages follows next IDs 1 and 2, for three reads. A next ID of 5 lies past the
// basic category and ends it as a success after one read. Objects 4 and 6 on a basic page are
// dropped. A failure after an accepted page gives a partial outcome with what was kept, while a
// failure on the first read gives failed. A repeated object keeps its first copy and stops.
// deviceBusy and invalidRequest both become unexpectedResult.
const CategoryCase basicCases[] = {
    {"OnePageOfThreeObjects",
     {{{1, 0}, page(1, 0x01, false, 0, objects({0, 1, 2}))}},
     basicSuccess,
     {{1, 0}}},
    {"ThreePages",
     {{{1, 0}, page(1, 0x81, true, 1, objects({0}))},
      {{1, 1}, page(1, 0x81, true, 2, objects({1}))},
      {{1, 2}, page(1, 0x81, false, 0, objects({2}))}},
     Outcome::success(result(1, 0x81, objects({0, 1, 2}))),
     {{1, 0}, {1, 1}, {1, 2}}},
    {"ObjectsOfOtherCategoriesAreSkipped",
     {{{1, 0}, page(1, 0x01, false, 0, objects({0, 4, 1, 6, 2}))}},
     basicSuccess,
     {{1, 0}}},
    {"NextObjectBeyondTheCategoryEndsIt",
     {{{1, 0}, page(1, 0x01, true, 5, objects({0, 1, 2}))}},
     basicSuccess,
     {{1, 0}}},
    {"NextObjectThatDoesNotProgress",
     {{{1, 0}, page(1, 0x01, true, 1, objects({0}))},
      {{1, 1}, page(1, 0x01, true, 1, objects({1}))}},
     Outcome::partial(result(1, 0x01, objects({0, 1})), nonProgressing),
     {{1, 0}, {1, 1}}},
    {"FirstPageWithNextObjectZero",
     {{{1, 0}, page(1, 0x01, true, 0, objects({0, 1}))}},
     Outcome::partial(result(1, 0x01, objects({0, 1})), nonProgressing),
     {{1, 0}}},
    {"ConformityChangesOnTheSecondPage",
     {{{1, 0}, page(1, 0x81, true, 2, objects({0, 1}))},
      {{1, 2}, page(1, 0x82, false, 0, objects({2}))}},
     Outcome::partial(result(1, 0x81, objects({0, 1})),
                      Failure::invalidResponse(DeviceIdentificationText::conformityChanged)),
     {{1, 0}, {1, 2}}},
    {"RepeatedObjectInOneResponse",
     {{{1, 0}, page(1, 0x02, false, 0, objects({0, 2, 1, 2}))}},
     Outcome::partial(result(1, 0x02, objects({0, 2, 1})),
                      Failure::invalidResponse(
                          "Device Identification object 0x02 was returned more than once.")),
     {{1, 0}}},
    {"RepeatedObjectOnALaterPage",
     {{{1, 0}, page(1, 0x01, true, 1, objects({0}))},
      {{1, 1}, page(1, 0x01, false, 0, objects({1, 0}))}},
     Outcome::partial(result(1, 0x01, objects({0, 1})),
                      Failure::invalidResponse(
                          "Device Identification object 0x00 was returned more than once.")),
     {{1, 0}, {1, 1}}},
    {"TimeoutOnTheFirstRead",
     {{{1, 0}, RequestExecutionResult::timeout()}},
     Outcome::failed(Failure::timeout()),
     {{1, 0}}},
    {"TimeoutOnTheSecondRead",
     {{{1, 0}, page(1, 0x01, true, 1, objects({0}))}, {{1, 1}, RequestExecutionResult::timeout()}},
     Outcome::partial(result(1, 0x01, objects({0})), Failure::timeout()),
     {{1, 0}, {1, 1}}},
    // An accepted page makes a later failure partial, though it held no object of the category.
    {"TimeoutAfterAContinuationWithoutObjects",
     {{{1, 0}, page(1, 0x01, true, 1, objects({4}))}, {{1, 1}, RequestExecutionResult::timeout()}},
     Outcome::partial(result(1, 0x01, {}), Failure::timeout()),
     {{1, 0}, {1, 1}}},
    {"ExceptionOnTheFirstRead",
     {{{1, 0}, RequestExecutionResult::modbusException(1)}},
     Outcome::failed(Failure::modbusException(1)),
     {{1, 0}}},
    {"ConnectionFailureAfterAContinuation",
     {{{1, 0}, page(1, 0x01, true, 2, objects({0, 1}))},
      {{1, 2}, RequestExecutionResult::connectionFailed("Connection failed: refused")}},
     Outcome::partial(result(1, 0x01, objects({0, 1})),
                      Failure::connectionFailed("Connection failed: refused")),
     {{1, 0}, {1, 2}}},
    {"InvalidResponseKeepsItsText",
     {{{1, 0},
       RequestExecutionResult::invalidResponse("Invalid Modbus TCP response: invalidADULength")}},
     Outcome::failed(Failure::invalidResponse("Invalid Modbus TCP response: invalidADULength")),
     {{1, 0}}},
    {"AnswerWithoutIdentificationData",
     {{{1, 0},
       RequestExecutionResult::success(
           ParsedModbusResponse{ModbusResponseType::normal(),
                                ModbusResponseData{ModbusResponseData::WriteSingleCoil{1, true}},
                                {}})}},
     Outcome::failed(Failure::invalidResponse(DeviceIdentificationText::missingData)),
     {{1, 0}}},
    {"UnexpectedResultAfterAContinuation",
     {{{1, 0}, page(1, 0x03, true, 1, objects({0}))},
      {{1, 1}, RequestExecutionResult::deviceBusy()}},
     Outcome::partial(result(1, 0x03, objects({0})),
                      Failure::invalidResponse(DeviceIdentificationText::unexpectedResult)),
     {{1, 0}, {1, 1}}},
    {"UnexpectedInvalidRequest",
     {{{1, 0}, RequestExecutionResult::invalidRequest("The Request is disabled.")}},
     Outcome::failed(Failure::invalidResponse(DeviceIdentificationText::unexpectedResult)),
     {{1, 0}}},
};

// Names each generated test after its case, so a failure points at the row in the table.
INSTANTIATE_TEST_SUITE_P(Cases, BasicCategoryTest, ::testing::ValuesIn(basicCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Each case scripts the basic category; the regular category answers in full,
// so it shows that the basic outcome never keeps the regular one from running.
TEST_P(BasicCategoryTest, OutcomeAndReads) {
    const CategoryCase& testCase = GetParam();
    ScriptedReads script;
    script.answers = testCase.answers;
    // The regular category always answers one full page; emplace would leave a scripted (2,0) in
    // place if a case had one.
    script.answers.emplace(Read{2, 0}, page(2, 0x01, false, 0, objects({3, 4, 5, 6})));

    const DeviceIdentificationExecutionResult outcome = identification(script.run());

    EXPECT_EQ(outcome.basic, testCase.basic) << describe(outcome.basic);
    EXPECT_EQ(outcome.regular, regularSuccess) << describe(outcome.regular);
    std::vector<Read> expectedReads = testCase.basicReads;
    // Whatever the basic outcome, failed, partial or success, the regular read from object 0 still
    // follows.
    expectedReads.push_back({2, 0});
    EXPECT_EQ(script.reads, expectedReads);
}

TEST(DeviceIdentificationCategoryReadTest, RegularCategoryKeepsOnlyItsObjectsAcrossSevenPages) {
    ScriptedReads script;
    script.answers.emplace(Read{1, 0}, page(1, 0x02, false, 0, objects({0, 1, 2})));
    // Every page carries one object and asks for the next: the most reads a
    // category can take, with objects of the basic category skipped on the way.
    for (std::uint8_t id = 0; id <= 6; ++id) {
        // Page id answers object id and, until 6, points at id + 1. Reads go from (2,0) through
        // (2,6), seven in all, and objects 0 to 2 are dropped as basic.
        script.answers.emplace(Read{2, id},
                               page(2, 0x02, id < 6, id < 6 ? id + 1 : 0, objects({id})));
    }
    const DeviceIdentificationExecutionResult outcome = identification(script.run());
    EXPECT_EQ(outcome.basic, Outcome::success(result(1, 0x02, objects({0, 1, 2}))));
    EXPECT_EQ(outcome.regular, Outcome::success(result(2, 0x02, objects({3, 4, 5, 6}))));
    // One basic read plus seven regular reads.
    EXPECT_EQ(script.reads.size(), 1u + 7u);
    EXPECT_EQ(script.reads.back(), (Read{2, 6}));
}

TEST(DeviceIdentificationCategoryReadTest, RequestsOwnCategoryAndObjectAreNotUsed) {
    ScriptedReads script;
    script.answers.emplace(Read{1, 0}, page(1, 0x01, false, 0, objects({0, 1, 2})));
    script.answers.emplace(Read{2, 0}, page(2, 0x01, false, 0, objects({3, 4, 5, 6})));
    // Individual access to object 4 as configured: still both categories from 0.
    const DeviceIdentificationExecutionResult outcome =
        identification(script.run({0x0E, 0x04, 0x04}));
    // The configured category 4 and object 4 only pass validation; the reads still start each
    // category at object 0.
    EXPECT_EQ(outcome.basic, basicSuccess);
    EXPECT_EQ(outcome.regular, regularSuccess);
    EXPECT_EQ(script.reads, (std::vector<Read>{{1, 0}, {2, 0}}));
    // Each read passes the request's snapshot on to the performer, device included.
    ASSERT_EQ(script.snapshots.size(), 2u);
    EXPECT_EQ(script.snapshots[0].device.host, "127.0.0.1");
}

TEST(DeviceIdentificationCategoryReadTest, InvalidConfigurationSendsNothing) {
    // Empty data, too few bytes, an MEI type other than 0x0E, and one byte too many are each
    // rejected before any read.
    for (const std::vector<std::uint8_t>& data : {std::vector<std::uint8_t>{},
                                                  {0x0E, 0x01},
                                                  {0x0D, 0x01, 0x00},
                                                  {0x0E, 0x01, 0x00, 0x00}}) {
        ScriptedReads script;
        EXPECT_EQ(script.run(data),
                  RequestExecutionResult::invalidRequest(
                      "Invalid Read Device Identification request configuration."));
        EXPECT_TRUE(script.reads.empty());
    }
}

TEST(DeviceIdentificationCategoryReadTest, CancellationEndsBothCategories) {
    {
        // A stop requested before the start: nothing is sent.
        ScriptedReads script;
        script.stopSource.request_stop();
        // A stop before the start makes the whole result cancelled, not a per-category outcome.
        EXPECT_EQ(script.run(), RequestExecutionResult::cancelled());
        EXPECT_TRUE(script.reads.empty());
    }
    {
        // A read that ends cancelled: the regular category is not read.
        ScriptedReads script;
        script.answers.emplace(Read{1, 0}, RequestExecutionResult::cancelled());
        // A cancelled read result ends the whole identification, not just the basic category.
        EXPECT_EQ(script.run(), RequestExecutionResult::cancelled());
        EXPECT_EQ(script.reads, (std::vector<Read>{{1, 0}}));
    }
    {
        // A stop during an accepted continuation is seen before the next read.
        ScriptedReads script;
        script.answers.emplace(Read{1, 0}, page(1, 0x01, true, 1, objects({0})));
        script.stopDuring = Read{1, 0};
        // The page said more follows, yet the stop seen after it prevents read (1,1).
        EXPECT_EQ(script.run(), RequestExecutionResult::cancelled());
        EXPECT_EQ(script.reads, (std::vector<Read>{{1, 0}}));
    }
    {
        // A stop during the last basic read is seen before the regular category.
        ScriptedReads script;
        script.answers.emplace(Read{1, 0}, page(1, 0x01, false, 0, objects({0, 1, 2})));
        script.stopDuring = Read{1, 0};
        // The basic category had finished, yet the stop makes the whole result cancelled.
        EXPECT_EQ(script.run(), RequestExecutionResult::cancelled());
        EXPECT_EQ(script.reads, (std::vector<Read>{{1, 0}}));
    }
}

TEST(DeviceIdentificationCategoryReadTest, RepeatedObjectSentenceUsesTwoUpperCaseDigits) {
    // The object ID is printed as 0x followed by two zero-padded upper-case hex digits: 2 gives
    // 0x02, 171 gives 0xAB.
    EXPECT_EQ(DeviceIdentificationText::repeatedObject(0x02),
              "Device Identification object 0x02 was returned more than once.");
    EXPECT_EQ(DeviceIdentificationText::repeatedObject(0xAB),
              "Device Identification object 0xAB was returned more than once.");
}

// The tables above name the sentences by their constants; the texts the user
// sees are pinned here, word for word.
TEST(DeviceIdentificationCategoryReadTest, SentencesAsShown) {
    EXPECT_STREQ(DeviceIdentificationText::invalidConfiguration,
                 "Invalid Read Device Identification request configuration.");
    EXPECT_STREQ(DeviceIdentificationText::missingData,
                 "The response did not contain Device Identification data.");
    EXPECT_STREQ(DeviceIdentificationText::conformityChanged,
                 "The Device Identification conformity level changed during continuation.");
    EXPECT_STREQ(
        DeviceIdentificationText::nonProgressing,
        "The Device returned a non-progressing Device Identification continuation Object ID.");
    EXPECT_STREQ(DeviceIdentificationText::unexpectedResult,
                 "An unexpected execution result occurred during Device Identification.");
}

/*
 * Checks ReadRequestWindowID, the ID built from a Request's UUID, and the fixed list of refresh
 * intervals. Two IDs with the same UUID are equal and hash alike under both qHash and std::hash.
 * The JSON form is an object with the single key requestID, and malformed input gives no value.
 * The intervals come in one order with their labels, and each one round-trips through its raw
 * seconds.
 */
#include "windows/ReadRequestWindowID.h"

#include "widgets/ReadRefreshInterval.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

TEST(ReadRequestWindowID, EqualAndHashedByRequestID) {
    const QUuid id = QUuid::createUuid();
    const ReadRequestWindowID a{id};
    const ReadRequestWindowID b{id};
    const ReadRequestWindowID other{QUuid::createUuid()};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<ReadRequestWindowID>({a, b, other}).size(), 2);
    // std::unordered_set needs a std::hash specialisation as well as the qHash above.
    EXPECT_EQ(std::unordered_set<ReadRequestWindowID>({a, b, other}).size(), 2U);
}

TEST(ReadRequestWindowID, SerialisedWithTheOneKeyRequestID) {
    const QUuid id("{6f1a0c2e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}");
    const ReadRequestWindowID value{id};
    EXPECT_EQ(value.toJson(),
              QStringLiteral(R"({"requestID":"6F1A0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"})"));
    EXPECT_EQ(ReadRequestWindowID::fromJson(value.toJson()), value);
    // fromJson also takes the UUID in lower case and ignores keys other than requestID.
    EXPECT_EQ(ReadRequestWindowID::fromJson(
                  R"({"requestID":"6f1a0c2e-3b4d-4e5f-8a9b-0c1d2e3f4a5b","other":1})"),
              value);
    for (const char* bad :
         {"", "null", "[]", R"({"requestid":"6F1A0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"})",
          R"({"requestID":"not a uuid"})", R"({"requestID":42})",
          R"({"requestID":"00000000-0000-0000-0000-000000000000"})"}) {
        SCOPED_TRACE(bad);
        // Each of these, from an empty string to a wrongly cased key or a non-string value, yields
        // no ID rather than a default one.
        EXPECT_FALSE(ReadRequestWindowID::fromJson(QString::fromUtf8(bad)).has_value());
    }
}

TEST(ReadRefreshInterval, NineCasesInOrderWithTheirLabels) {
    const std::vector<std::pair<int, const char*>> expected = {
        {1, "1 second"},    {2, "2 seconds"},   {5, "5 seconds"},
        {10, "10 seconds"}, {15, "15 seconds"}, {30, "30 seconds"},
        {60, "1 minute"},   {120, "2 minutes"}, {300, "5 minutes"}};
    ASSERT_EQ(ReadRefreshIntervals::all.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReadRefreshInterval interval = ReadRefreshIntervals::all[i];
        EXPECT_EQ(ReadRefreshIntervals::rawValue(interval), expected[i].first);
        EXPECT_EQ(ReadRefreshIntervals::label(interval), QString::fromLatin1(expected[i].second));
        EXPECT_EQ(ReadRefreshIntervals::fromRawValue(expected[i].first), interval);
    }
    // 4294967301 is 2^32 + 5; rejecting it shows the raw value is not cut to 32 bits, which would
    // give the listed 5.
    for (const std::int64_t other : {0LL, -5LL, 3LL, 301LL, 4294967301LL}) {
        EXPECT_FALSE(ReadRefreshIntervals::fromRawValue(other).has_value()) << other;
    }
}

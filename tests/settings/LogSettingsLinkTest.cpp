/*
 * Tests for LogSettingsLink, which copies the settings row's enabled flag, level, maximum size and
 * rotation count into the file logger and leaves the logger's other fields alone. LoggerState
 * snapshots seven logger fields so a single equality compares them all. Each case reconfigures the
 * logger to known values, snapshots it, edits the row, patches the snapshot with the field
 * expected to change, and compares. Further tests cover applyAll with the link gone, how long a
 * link acts, and whether a log line sees the change made just before it.
 */
#include "settings/LogSettingsLink.h"

#include "SettingsTestSupport.h"

#include <functional>
#include <tuple>

using DBSchemaV1::DBModelApp;

namespace {

// The logger's fields a settings change may touch, and those it must not.
struct LoggerState {
    bool enabled;
    enumLogLevel level;
    std::uint64_t maxFileSize;
    std::uint64_t rotationCount;
    QString filename;
    QString url;
    bool initialised;

    // The brace list must follow the member order of the struct.
    static LoggerState of(const FileLogger& logger) {
        return {logger.logEnabled(),       logger.logLevel(),    logger.logMaxFileSize(),
                logger.logRotationCount(), logger.logFilename(), logger.logURL(),
                logger.Initialised()};
    }
    // The defaulted comparison checks all seven fields, URL and initialised flag included, though
    // the printer below shows only five.
    friend bool operator==(const LoggerState&, const LoggerState&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LoggerState& s) {
        return out << "{enabled " << s.enabled << ", level " << enumLogLevelRawText(s.level)
                   << ", size " << s.maxFileSize << ", count " << s.rotationCount << ", "
                   << s.filename.toStdString() << "}";
    }
};

struct LogSettingsLinkTest : SettingsFixture {
    void SetUp() override {
        SettingsFixture::SetUp();
        // Values that differ from every value the cases write.
        ASSERT_TRUE(logger.configure(QStringLiteral("t.log"), false, enumLogLevel::debug, 7, 9));
    }
};

} // namespace

TEST_F(LogSettingsLinkTest, EachRowChangeSetsOnlyItsOwnLoggerField) {
    struct Case {
        const char* what;
        std::function<void(DBModelApp&)> edit;
        std::function<void(LoggerState&)> expect;
    };
    const Case cases[] = {
        {"logging on", [](DBModelApp& r) { r.setLogging(true); },
         [](LoggerState& s) {
             s.enabled = true;
         }},
        {"level WARNING", [](DBModelApp& r) { r.setLogLevel(QStringLiteral("WARNING")); },
         [](LoggerState& s) {
             s.level = enumLogLevel::warning;
         }},
        {"level naming no level", [](DBModelApp& r) { r.setLogLevel(QStringLiteral("debug")); },
         [](LoggerState& s) {
             // A lowercase name matches no level, so the link sets info rather than keeping the
             // logger's debug.
             s.level = enumLogLevel::info;
         }},
        {"size 2", [](DBModelApp& r) { r.setLogMaxFileSize(2); },
         [](LoggerState& s) {
             s.maxFileSize = 2;
         }},
        {"count 3", [](DBModelApp& r) { r.setLogRotationCount(3); },
         [](LoggerState& s) {
             s.rotationCount = 3;
         }},
        {"count 0 from an old store", [](DBModelApp& r) { r.setLogRotationCount(0); },
         [](LoggerState& s) {
             // Zero passes through as it is; the link does not clamp it.
             s.rotationCount = 0;
         }},
        {"file name: never applied", [](DBModelApp& r) { r.setLogname(QStringLiteral("x.log")); },
         [](LoggerState&) {
         }},
        {"busy switch: not the logger's",
         [](DBModelApp& r) { r.setWaitOnModbusDeviceBusy(!r.waitOnModbusDeviceBusy()); },
         [](LoggerState&) {
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reconfiguring on every pass keeps one case's change from carrying into the next.
        ASSERT_TRUE(logger.configure(QStringLiteral("t.log"), false, enumLogLevel::debug, 7, 9));
        LoggerState expected = LoggerState::of(logger);
        c.edit(*row);
        c.expect(expected);
        EXPECT_EQ(LoggerState::of(logger), expected);
    }
}

TEST_F(LogSettingsLinkTest, ApplyAllCopiesTheFourFieldsAndNothingElse) {
    row->setLogname(QStringLiteral("other.log"));
    link.reset(); // so only applyAll acts
    row->setLogging(true);
    row->setLogLevel(QStringLiteral("NOTICE"));
    row->setLogMaxFileSize(500);
    row->setLogRotationCount(0);
    LoggerState expected = LoggerState::of(logger);

    // applyAll copies 500 and 0 as they are and leaves the logger's file name alone, even though
    // the row names other.log.
    LogSettingsLink::applyAll(*row, logger);

    expected.enabled = true;
    expected.level = enumLogLevel::notice;
    expected.maxFileSize = 500;
    expected.rotationCount = 0;
    EXPECT_EQ(LoggerState::of(logger), expected);
}

TEST_F(LogSettingsLinkTest, EndsWithTheLinkOrTheRow) {
    link.reset();
    row->setLogging(true);
    EXPECT_FALSE(logger.logEnabled()) << "a destroyed link still applied a change";

    // A link that outlives its (unsaved) row neither applies nor crashes.
    auto unsaved = std::make_unique<DBModelApp>();
    // A link on a row that was never saved still applies changes, as the 42 shows.
    auto orphan = std::make_unique<LogSettingsLink>(*unsaved, logger);
    unsaved->setLogRotationCount(42);
    EXPECT_EQ(logger.logRotationCount(), 42u);
    // The row goes first, then the link, so the link must cope with its row already gone.
    unsaved.reset();
    orphan.reset();
}

TEST_F(LogSettingsLinkTest, ALineFollowsTheChangeMadeJustBeforeIt) {
    startLogging(QStringLiteral("WARNING"));
    // No wait or flush separates a row change from the next log call. Each line is filtered by the
    // level or switch set on the line before, so the link must apply changes at once.
    logger.log(enumLogLevel::info, "C", "f", "dropped at WARNING");
    row->setLogLevel(QStringLiteral("INFO"));
    logger.log(enumLogLevel::info, "C", "f", "written at INFO");
    row->setLogging(false);
    logger.log(enumLogLevel::error, "C", "f", "dropped while off");
    EXPECT_EQ(logMessages(), QStringList{"INFO Main C f: written at INFO"});
}

/*
 * Tests FileLogger, which appends formatted lines to a named file in the logs folder under
 * XDG_STATE_HOME and rotates it by size into numbered copies. The appending runs on a worker
 * thread named FileLoggerQueue. The fixture points XDG_STATE_HOME at a fresh temporary folder for
 * each test, and describe reduces every file to its messages, so tests compare content without
 * timestamps. flush is called before any file is read, so queued lines are on disk by then. Tables
 * cover level filtering and rotation. Other tests cover failed configures, a removed file, write
 * errors, settings changed while lines wait, and queued lines at destruction and at process exit.
 */
#include "logging/FileLogger.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// maxFileSize is counted in these units: with size 1, a file rotates once it holds 1048576 bytes.
constexpr std::uint64_t megabyte = FileLogger::bytesPerMegabyte;
// Serves as the largest size and the largest rotation count.
constexpr std::uint64_t maxU64 = std::numeric_limits<std::uint64_t>::max();

// A missing file gives an empty string, since the failed stream yields no characters.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates parent folders first, so a name such as "t.log.1/blocker" makes a folder that holds a
// file.
void writeAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file's lines as the tests compare them: the message of a log line, or
// "raw:" and the text of any other line ("raw:<n bytes>" when long).
std::vector<std::string> describe(const fs::path& path) {
    // The date is two digits, any month word (\S+, so every locale matches), year, then time with
    // milliseconds, level, thread word, component and function; the second group captures the
    // message. It is static so it is compiled once.
    static const QRegularExpression logLine(QStringLiteral(
        R"(^\d\d-\S+-\d{4} \d\d:\d\d:\d\d\.\d{3} [A-Z]* (Main|Background) \S+ \S+: (.*)$)"));
    std::vector<std::string> result;
    const std::string text = readAll(path);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a line feed still counts; a file that ends in a line feed adds no
        // empty line, since start then reaches the size.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const auto match = logLine.match(QString::fromStdString(line));
        if (match.hasMatch())
            result.push_back(match.captured(2).toStdString());
        else if (line.size() > 40)
            result.push_back("raw:<" + std::to_string(line.size()) + " bytes>");
        else
            result.push_back("raw:" + line);
        start = end + 1;
    }
    return result;
}

// Each test gets its own state folder and its own logger instance.
class FileLoggerTest : public ::testing::Test {
protected:
    // Asserting here stops the test if the temporary folder couldn't be made; every logs path in
    // the test lies inside root.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previousState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(root.path()));
    }
    void TearDown() override { qputenv("XDG_STATE_HOME", previousState); }

    // The folder the logger writes to under the XDG_STATE_HOME that SetUp sets.
    fs::path logs() const { return fs::path(root.path().toStdString()) / "ModbusQuillon" / "logs"; }
    fs::path current() const { return logs() / "t.log"; }

    // The defaults, 1 megabyte, five copies and debug, let every message through and never rotate
    // small files.
    bool configure(std::uint64_t maxFileSize = 1, std::uint64_t rotationCount = 5,
                   enumLogLevel level = enumLogLevel::debug) {
        return logger.configure(QStringLiteral("t.log"), true, level, maxFileSize, rotationCount);
    }
    void log(const QString& message, enumLogLevel level = enumLogLevel::info) {
        logger.log(level, QStringLiteral("Component"), QStringLiteral("function()"), message);
    }
    void logAndFlush(const std::vector<std::string>& messages) {
        for (const auto& message : messages)
            log(QString::fromStdString(message));
        logger.flush();
    }
    // The regular files in the logs folder with their described contents.
    std::map<std::string, std::vector<std::string>> files() const {
        std::map<std::string, std::vector<std::string>> result;
        // A logs folder that was never made yields an empty map instead of an iterator error.
        if (!fs::exists(logs()))
            return result;
        for (const auto& entry : fs::directory_iterator(logs())) {
            // Folders are skipped, so the folder "t.log.1" in the blocked case doesn't show.
            if (entry.is_regular_file())
                result[entry.path().filename().string()] = describe(entry.path());
        }
        return result;
    }

    // Members are destroyed in reverse order, so the logger and its worker go before root deletes
    // the folder.
    QTemporaryDir root;
    QByteArray previousState;
    FileLogger logger;
};

// The eight levels run from emergency to debug. Raw values are upper case and match only exactly,
// so a lower-case name, a trailing blank or an empty text is refused. The rank is the position
// plus one, 1 to 8, and a value outside the enumeration ranks 8, like debug.
TEST(EnumLogLevelTest, RawValuesRoundTripAndMatchExactly) {
    const std::vector<std::string> expected{"EMERGENCY", "ALERT",  "CRITICAL", "ERROR",
                                            "WARNING",   "NOTICE", "INFO",     "DEBUG"};
    ASSERT_EQ(enumLogLevelAllCases.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const enumLogLevel level = enumLogLevelAllCases[i];
        EXPECT_EQ(enumLogLevelRawValue(level).toStdString(), expected[i]);
        EXPECT_EQ(enumLogLevelFromRawValue(enumLogLevelRawValue(level)), level);
        EXPECT_EQ(FileLogger::levelRank(level), static_cast<int>(i) + 1);
    }
    EXPECT_EQ(enumLogLevelFromRawValue(u"info"), std::nullopt);
    EXPECT_EQ(enumLogLevelFromRawValue(u"INFO "), std::nullopt);
    EXPECT_EQ(enumLogLevelFromRawValue(u""), std::nullopt);
    EXPECT_EQ(FileLogger::levelRank(static_cast<enumLogLevel>(42)), 8);
}

// shared returns the same instance on every call. The thread names read from /proc/self/task
// include two named FileLoggerQueue.
TEST(FileLoggerDefaultsTest, NewInstanceHoldsTheDocumentedValues) {
    FileLogger logger;
    EXPECT_FALSE(logger.Initialised());
    EXPECT_FALSE(logger.logEnabled());
    EXPECT_EQ(logger.logLevel(), enumLogLevel::debug);
    EXPECT_EQ(logger.logFilename(), QString());
    EXPECT_EQ(logger.logMaxFileSize(), 1u);
    EXPECT_EQ(logger.logRotationCount(), 5u);
    EXPECT_EQ(logger.logURL(), QString());
    EXPECT_EQ(&FileLogger::shared(), &FileLogger::shared());

    // The worker thread carries the queue's name.
    int named = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named += name == "FileLoggerQueue";
    }
    EXPECT_EQ(named, 2) << "this logger's worker and the shared one's";
}

// Configured level x message level: which of the eight message levels (and a
// value outside the enumeration, which ranks as debug) reach the file.
TEST_F(FileLoggerTest, LevelFilterTable) {
    struct Row {
        enumLogLevel configured;
        std::vector<std::string> written;
    };
    const std::vector<Row> table{
        {enumLogLevel::emergency, {"EMERGENCY"}},
        {enumLogLevel::alert, {"EMERGENCY", "ALERT"}},
        {enumLogLevel::critical, {"EMERGENCY", "ALERT", "CRITICAL"}},
        {enumLogLevel::error, {"EMERGENCY", "ALERT", "CRITICAL", "ERROR"}},
        {enumLogLevel::warning, {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING"}},
        {enumLogLevel::notice, {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE"}},
        {enumLogLevel::info,
         {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO"}},
        {enumLogLevel::debug,
         {"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFO", "DEBUG",
          "unknown"}},
    };
    // Configured once; each row then only changes the level, and resize_file empties the file
    // between rows.
    ASSERT_TRUE(configure(1, 5, enumLogLevel::debug));
    for (const Row& row : table) {
        SCOPED_TRACE(enumLogLevelRawText(row.configured));
        fs::resize_file(current(), 0);
        logger.setLogLevel(row.configured);
        // Each message is its own level's raw name, so the file lists which levels passed: at a
        // configured level of rank r, messages of rank up to r are written.
        for (const enumLogLevel level : enumLogLevelAllCases)
            log(enumLogLevelRawValue(level), level);
        log(QStringLiteral("unknown"), static_cast<enumLogLevel>(42));
        logger.flush();
        EXPECT_EQ(describe(current()), row.written);
    }
}

// A line logged before configure is lost even though logging is enabled, as is one logged while
// disabled; only "enabled" reaches the file.
TEST_F(FileLoggerTest, DisabledOrUnconfiguredLoggerWritesNothing) {
    logger.setLogEnabled(true);
    log(QStringLiteral("before configure"));
    ASSERT_TRUE(configure());
    logger.setLogEnabled(false);
    log(QStringLiteral("while disabled"));
    logger.setLogEnabled(true);
    log(QStringLiteral("enabled"));
    logger.flush();
    EXPECT_EQ(describe(current()), std::vector<std::string>{"enabled"});
}

// Field by field: time in the current locale and zone, level, thread word,
// component, function and the message unchanged, one line feed added.
TEST_F(FileLoggerTest, LineFormatInTheCurrentLocale) {
    // The three locales abbreviate months differently, and the previous default locale is restored
    // after each run.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const QLocale previous;
        QLocale::setDefault(locale);
        ASSERT_TRUE(configure());
        fs::resize_file(current(), 0);

        const QDateTime before = QDateTime::currentDateTime();
        logger.log(enumLogLevel::notice, QStringLiteral("AppSettingsView"),
                   QStringLiteral("GeneralView"), QStringLiteral("first\nsecond %s"));
        const QDateTime after = QDateTime::currentDateTime();
        // The line logged from a thread of its own is marked Background, while the test's thread
        // shows as Main.
        std::thread([&] {
            logger.log(enumLogLevel::error, QStringLiteral("Worker"), QStringLiteral("run"),
                       QStringLiteral("from a thread"));
        }).join();
        logger.flush();
        QLocale::setDefault(previous);

        const QString text = QString::fromUtf8(QByteArray::fromStdString(readAll(current())));
        static const QRegularExpression shape(QStringLiteral(
            R"(^(\d\d-[^ ]+-\d{4} \d\d:\d\d:\d\d\.\d{3}) NOTICE Main AppSettingsView GeneralView: first\nsecond %s\n)"
            R"((\d\d-[^ ]+-\d{4} \d\d:\d\d:\d\d\.\d{3}) ERROR Background Worker run: from a thread\n$)"));
        const auto match = shape.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();

        const QString stamp = match.captured(1);
        // The stamp must parse back in the same locale with this format, and it must fall between
        // the times read before and after the first call.
        const QDateTime parsed =
            locale.toDateTime(stamp, QStringLiteral("dd-MMM-yyyy HH:mm:ss.zzz"));
        ASSERT_TRUE(parsed.isValid()) << stamp.toStdString();
        EXPECT_LE(before.msecsTo(parsed), 0 + 1) << stamp.toStdString();
        EXPECT_GE(parsed.msecsTo(after), 0) << stamp.toStdString();
        // The month shows as the locale's short month name.
        EXPECT_TRUE(stamp.contains(locale.monthName(parsed.date().month(), QLocale::ShortFormat)))
            << stamp.toStdString();
    }
}

// The rotation as a table: files before, lines logged, files after (each file
// described line by line; "raw:" lines were there before).
struct RotationCase {
    // Names the test instance.
    std::string name;
    std::uint64_t maxFileSize;
    std::uint64_t rotationCount;
    // Files written before configure, as a name and its content.
    std::map<std::string, std::string> before;
    std::vector<std::string> lines;
    // The expected regular files, each described line by line.
    std::map<std::string, std::vector<std::string>> after;
};

class FileLoggerRotationTest : public FileLoggerTest,
                               public ::testing::WithParamInterface<RotationCase> {};

// Writes the prior files, configures, logs each line and flushes, then compares the whole logs
// folder with the table.
TEST_P(FileLoggerRotationTest, RotatesAsTheTableSays) {
    const RotationCase& c = GetParam();
    for (const auto& [name, text] : c.before)
        writeAll(logs() / name, text);
    ASSERT_TRUE(configure(c.maxFileSize, c.rotationCount));
    logAndFlush(c.lines);
    EXPECT_EQ(files(), c.after);
}

// justBelowLimit is 1048575 bytes and exactlyLimit is 1048576, one megabyte; as described lines,
// without the feed, they read 1048574 and 1048575 bytes.
const std::string justBelowLimit = std::string(megabyte - 2, 'x') + "\n";
const std::string exactlyLimit = std::string(megabyte - 1, 'x') + "\n";

// The size is checked before each line: a current file at or past the limit is rotated first, and
// size 0 rotates before every line. Copies shift up by one with their gaps kept (1 and 3 become 2
// and 4), and a copy that would be numbered the count or more is deleted, so a count of 0 or 1
// just restarts the file. A size of 2^44 megabytes overflows 64 bits as bytes and never rotates.
// When copy 1 can't be replaced, the current file is kept and written on.
INSTANTIATE_TEST_SUITE_P(
    Table, FileLoggerRotationTest,
    ::testing::Values(
        RotationCase{"ExactlyTheLimitRotates",
                     1,
                     5,
                     {{"t.log", exactlyLimit}},
                     {"a"},
                     {{"t.log", {"a"}}, {"t.log.1", {"raw:<1048575 bytes>"}}}},
        RotationCase{"OneByteLessDoesNot",
                     1,
                     5,
                     {{"t.log", justBelowLimit}},
                     {"a", "b"},
                     // The first line takes the file past the limit: the second rotates.
                     {{"t.log", {"b"}}, {"t.log.1", {"raw:<1048574 bytes>", "a"}}}},
        RotationCase{"SizeZeroRotatesBeforeEveryLine",
                     0,
                     3,
                     {},
                     {"a", "b", "c", "d"},
                     {{"t.log", {"d"}}, {"t.log.1", {"c"}}, {"t.log.2", {"b"}}}},
        RotationCase{"FiveKeptWithOnlyCopiesOneAndThree",
                     0,
                     5,
                     {{"t.log", "cur\n"}, {"t.log.1", "one\n"}, {"t.log.3", "three\n"}},
                     {"a"},
                     {{"t.log", {"a"}},
                      {"t.log.1", {"raw:cur"}},
                      {"t.log.2", {"raw:one"}},
                      {"t.log.4", {"raw:three"}}}},
        RotationCase{"OldestCopyIsDropped",
                     0,
                     5,
                     {{"t.log", "cur\n"}, {"t.log.3", "three\n"}, {"t.log.4", "four\n"}},
                     {"a"},
                     {{"t.log", {"a"}}, {"t.log.1", {"raw:cur"}}, {"t.log.4", {"raw:three"}}}},
        RotationCase{"OldestCopyIsDroppedWhenNothingReplacesIt",
                     0,
                     5,
                     {{"t.log", "cur\n"}, {"t.log.1", "one\n"}, {"t.log.4", "four\n"}},
                     {"a"},
                     {{"t.log", {"a"}}, {"t.log.1", {"raw:cur"}}, {"t.log.2", {"raw:one"}}}},
        RotationCase{"TwoKept",
                     0,
                     2,
                     {{"t.log", "cur\n"}, {"t.log.1", "one\n"}},
                     {"a", "b"},
                     {{"t.log", {"b"}}, {"t.log.1", {"a"}}}},
        RotationCase{
            "OneKeptRestartsTheFile", 0, 1, {{"t.log", "cur\n"}}, {"a", "b"}, {{"t.log", {"b"}}}},
        RotationCase{
            "NoneKeptRestartsTheFile", 0, 0, {{"t.log", "cur\n"}}, {"a", "b"}, {{"t.log", {"b"}}}},
        RotationCase{"HugeCountShiftsOnlyExistingCopies",
                     0,
                     maxU64,
                     {{"t.log", "cur\n"}, {"t.log.1", "one\n"}},
                     {"a"},
                     {{"t.log", {"a"}}, {"t.log.1", {"raw:cur"}}, {"t.log.2", {"raw:one"}}}},
        RotationCase{"SizeWhoseByteCountOverflowsNeverRotates",
                     std::uint64_t{1} << 44,
                     5,
                     {{"t.log", "cur\n"}},
                     {"a", "b"},
                     {{"t.log", {"raw:cur", "a", "b"}}}},
        RotationCase{"LargestSizeNeverRotates",
                     maxU64,
                     5,
                     {{"t.log", "cur\n"}},
                     {"a", "b"},
                     {{"t.log", {"raw:cur", "a", "b"}}}},
        RotationCase{"CurrentFileThatCannotBeMovedIsKept",
                     0,
                     2,
                     // Copy 1 is a folder that holds a file: neither deleted nor replaced.
                     {{"t.log", "cur\n"}, {"t.log.1/blocker", "x\n"}},
                     {"a", "b"},
                     {{"t.log", {"raw:cur", "a", "b"}}}}),
    [](const auto& info) { return info.param.name; });

// The state folder points at a regular file, so configure fails: the logger stays uninitialised
// but enabled, with an empty logURL, and the logged line is dropped while the blocker keeps its
// content.
TEST_F(FileLoggerTest, ConfigureThatFailedWritesNothing) {
    // The state folder lies below a regular file: the logs folder cannot exist.
    const fs::path blocker = fs::path(root.path().toStdString()) / "blocker";
    writeAll(blocker, "not a folder\n");
    qputenv("XDG_STATE_HOME", QFile::encodeName(QString::fromStdString(blocker.string())));

    EXPECT_FALSE(configure());
    EXPECT_FALSE(logger.Initialised());
    EXPECT_TRUE(logger.logEnabled());
    EXPECT_EQ(logger.logURL(), QString());
    log(QStringLiteral("lost"));
    logger.flush();
    EXPECT_EQ(readAll(blocker), "not a folder\n");
    EXPECT_EQ(fs::directory_iterator(root.path().toStdString())->path(), blocker);
}

TEST_F(FileLoggerTest, FailedReconfigureStopsWritingUntilTheNextSuccess) {
    ASSERT_TRUE(configure());
    log(QStringLiteral("a"));
    // An empty name, the current or the parent folder, and any name with a slash are refused; each
    // failure leaves the logger uninitialised, so its "lost" line is dropped. The next good
    // configure appends to the same file, giving "a" then "c", and nothing is written beside the
    // logs folder.
    for (const char* badName : {"", ".", "..", "../escape.log", "sub/t.log"}) {
        SCOPED_TRACE(badName);
        EXPECT_FALSE(logger.configure(QString::fromUtf8(badName), true, enumLogLevel::debug, 1, 5));
        EXPECT_FALSE(logger.Initialised());
        log(QStringLiteral("lost"));
    }
    ASSERT_TRUE(configure());
    log(QStringLiteral("c"));
    logger.flush();
    EXPECT_EQ(files(), (std::map<std::string, std::vector<std::string>>{{"t.log", {"a", "c"}}}));
    EXPECT_FALSE(fs::exists(logs().parent_path() / "escape.log"));
}

// configure creates the file and logURL is its full path; configuring again appends to the file
// instead of truncating it.
TEST_F(FileLoggerTest, ConfigureCreatesTheFileAndKeepsExistingContent) {
    ASSERT_TRUE(configure());
    EXPECT_EQ(logger.logURL().toStdString(), current().string());
    EXPECT_TRUE(fs::exists(current()));
    log(QStringLiteral("a"));
    logger.flush();
    ASSERT_TRUE(configure());
    log(QStringLiteral("b"));
    logger.flush();
    EXPECT_EQ(describe(current()), (std::vector<std::string>{"a", "b"}));
}

// Once the file is removed, logged lines are dropped and the file isn't recreated; the next
// configure makes it anew with only "b".
TEST_F(FileLoggerTest, RemovedFileStaysRemovedUntilTheNextConfigure) {
    ASSERT_TRUE(configure());
    logAndFlush({"a"});
    fs::remove(current());
    logAndFlush({"lost"});
    EXPECT_FALSE(fs::exists(current()));
    ASSERT_TRUE(configure());
    logAndFlush({"b"});
    EXPECT_EQ(describe(current()), std::vector<std::string>{"b"});
}

// The current file links to /dev/full, where every write fails with "No space left on device".
// Each failure prints one line to standard output and the next line is still tried, so two lines
// give the message twice.
TEST_F(FileLoggerTest, WriteErrorGoesToStandardOutputAndLaterLinesAreTried) {
    fs::create_directories(logs());
    fs::create_symlink("/dev/full", current());
    ASSERT_TRUE(configure());
    ::testing::internal::CaptureStdout();
    logAndFlush({"a"});
    logAndFlush({"b"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string expected = "FileLogger write error: No space left on device\n";
    EXPECT_EQ(out, expected + expected);
}

// Changes made while lines wait in the queue apply to those lines' appends.
TEST_F(FileLoggerTest, SettingsChangedWhileLinesAreQueued) {
    // The three lines queue under size 1 and count 5 but are appended after size 0 and count 3 are
    // set, so each rotates first. The empty file from configure goes to copy 1 and is dropped at
    // the third rotation, leaving c, b, a. The level change drops "filtered" at the call, while
    // lines already queued are still written.
    ASSERT_TRUE(configure(1, 5));
    logger.pauseWriting();
    log(QStringLiteral("a"));
    log(QStringLiteral("b"));
    log(QStringLiteral("c"));
    logger.setLogMaxFileSize(0);
    logger.setLogRotationCount(3);
    logger.setLogLevel(enumLogLevel::error); // filters from the next call on
    log(QStringLiteral("filtered"));
    logger.resumeWriting();
    logger.flush();
    EXPECT_EQ(files(), (std::map<std::string, std::vector<std::string>>{
                           {"t.log", {"c"}}, {"t.log.1", {"b"}}, {"t.log.2", {"a"}}}));
}

// Many lines while the settings keep changing: the worker and the caller
// share the settings without a data race (run under ThreadSanitizer too).
TEST_F(FileLoggerTest, SettingsChurnWhileWriting) {
    // Size alternates between 0 and 1 and the count runs from 2 to 4 while lines are written, so
    // the lines spread over copies by timing; only the last line of the current file is checked.
    ASSERT_TRUE(configure(0, 4));
    for (int i = 0; i < 2000; ++i) {
        if (i % 7 == 0)
            logger.setLogMaxFileSize(i % 2);
        if (i % 11 == 0)
            logger.setLogRotationCount(2 + i % 3);
        if (i % 13 == 0)
            logger.setLogFilename(QStringLiteral("t.log"));
        if (i % 17 == 0)
            logger.setLogURL(QString::fromStdString(current().string()));
        log(QString::number(i));
    }
    log(QStringLiteral("last"));
    logger.flush();
    const auto lines = describe(current());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "last");
}

// The logger is paused, so all 1000 lines are still queued when it is destroyed at the end of the
// block, and every one is in the file afterwards.
TEST_F(FileLoggerTest, DestroyingWithLinesQueuedWritesThem) {
    {
        FileLogger local;
        ASSERT_TRUE(local.configure(QStringLiteral("t.log"), true, enumLogLevel::debug, 1, 5));
        local.pauseWriting();
        for (int i = 0; i < 1000; ++i)
            local.log(enumLogLevel::info, QStringLiteral("C"), QStringLiteral("f"),
                      QString::number(i));
    }
    EXPECT_EQ(describe(current()).size(), 1000u);
}

// The shared instance at process exit: queued lines are written and the
// process ends normally (checked in a child process, which runs this test's
// body again up to the statement, so the folder is passed by environment).
TEST_F(FileLoggerTest, ExitWithLinesQueuedOnTheSharedInstance) {
    // In the threadsafe style, the child reruns this test from the start with a fresh root of its
    // own. The parent's folder therefore reaches it through MQ_LOG_EXIT_DIR, which is set only
    // when the child hasn't inherited it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (qEnvironmentVariableIsEmpty("MQ_LOG_EXIT_DIR"))
        qputenv("MQ_LOG_EXIT_DIR", QFile::encodeName(root.path()));
    EXPECT_EXIT(
        {
            const QByteArray target = qgetenv("MQ_LOG_EXIT_DIR");
            qputenv("XDG_STATE_HOME", target);
            FileLogger& shared = FileLogger::shared();
            shared.configure(QStringLiteral("t.log"), true, enumLogLevel::debug, 1, 5);
            shared.pauseWriting();
            for (int i = 0; i < 500; ++i)
                shared.log(enumLogLevel::info, QStringLiteral("C"), QStringLiteral("f"),
                           QString::number(i));
            // exit() skips the cleanup of this child's own folders.
            std::error_code ignored;
            fs::remove_all(qgetenv("HOME").toStdString(), ignored);
            if (QFile::encodeName(root.path()) != target)
                fs::remove_all(root.path().toStdString(), ignored);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Unset so a later run of this test in the same process starts from its own root again.
    qunsetenv("MQ_LOG_EXIT_DIR");
    // The child exited with code 0 while its 500 lines were queued, and all of them reached the
    // parent's file.
    EXPECT_EQ(describe(current()).size(), 500u);
}

} // namespace

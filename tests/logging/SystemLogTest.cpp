/*
 * Tests for the system log: how levels map to syslog priorities, how a named logger labels its
 * lines, and how a sink is captured. ScopedSystemLog installs a sink for its lifetime and puts the
 * previous one back when it ends. Each test holds its capture in a shared_ptr and reads entries
 * and lines back from it once the logging is done.
 */
#include "logging/SystemLog.h"

#include <gtest/gtest.h>

#include <syslog.h>

#include <thread>

namespace {

TEST(SystemLogTest, LevelsMapToSyslogPriorities) {
    const std::vector<std::pair<SystemLogLevel, int>> table{{SystemLogLevel::debug, LOG_DEBUG},
                                                            {SystemLogLevel::info, LOG_INFO},
                                                            {SystemLogLevel::notice, LOG_NOTICE},
                                                            {SystemLogLevel::error, LOG_ERR},
                                                            {SystemLogLevel::fault, LOG_CRIT}};
    // Each level is checked on its own, so a failure names the pair that differs.
    for (const auto& [level, priority] : table)
        EXPECT_EQ(syslogPriority(level), priority);
}

TEST(SystemLogTest, SubsystemAndCategoryPrefixTheLinesOfANamedLogger) {
    auto capture = std::make_shared<CapturingSystemLog>();
    ScopedSystemLog scope(capture);

    const SystemLogger app("AppLogger", "ModbusQuillonApp");
    app.error(QStringLiteral("init() - ") + QStringLiteral("Could not open: 100% %s"));
    // The é reaches the captured line as its UTF-8 bytes C3 A9, so the QString is converted to
    // UTF-8.
    app.debug(QStringLiteral("App:init() - Log filespec: /x/é.log"));
    // A default-constructed logger has no subsystem or category, so its line carries no bracketed
    // prefix.
    SystemLogger().info(QStringLiteral("ModelStore store deleted"));

    const auto entries = capture->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, SystemLogLevel::error);
    EXPECT_EQ(entries[0].subsystem, "AppLogger");
    EXPECT_EQ(entries[0].category, "ModbusQuillonApp");
    EXPECT_EQ(entries[0].message, "init() - Could not open: 100% %s");
    EXPECT_EQ(entries[1].level, SystemLogLevel::debug);
    EXPECT_EQ(entries[2].level, SystemLogLevel::info);
    EXPECT_EQ(capture->lines(),
              (std::vector<std::string>{
                  "[AppLogger/ModbusQuillonApp] init() - Could not open: 100% %s",
                  "[AppLogger/ModbusQuillonApp] App:init() - Log filespec: /x/\xC3\xA9.log",
                  "ModelStore store deleted"}));
}

TEST(SystemLogTest, ScopedSinkRestoresThePreviousOne) {
    auto outer = std::make_shared<CapturingSystemLog>();
    auto inner = std::make_shared<CapturingSystemLog>();
    {
        ScopedSystemLog outerScope(outer);
        {
            ScopedSystemLog innerScope(inner);
            SystemLogger().notice(QStringLiteral("inner"));
        }
        SystemLogger().notice(QStringLiteral("outer"));
    }
    EXPECT_EQ(inner->lines(), std::vector<std::string>{"inner"});
    EXPECT_EQ(outer->lines(), std::vector<std::string>{"outer"});
    // Once both scopes have ended, the current sink is a SyslogSystemLog again.
    EXPECT_NE(dynamic_cast<SyslogSystemLog*>(SystemLog::current().get()), nullptr);
}

TEST(SystemLogTest, CapturingFromSeveralThreads) {
    auto capture = std::make_shared<CapturingSystemLog>();
    ScopedSystemLog scope(capture);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                SystemLogger("A", "B").debug(QString::number(i));
        });
    for (auto& thread : threads)
        thread.join();
    // 4 threads times 100 messages each gives 400 entries, so no write is lost under concurrent
    // use.
    EXPECT_EQ(capture->entries().size(), 400u);
}

// printf directives in a message reach syslog as text; used as the
// format they would read missing arguments (and "%n" would write through one).
TEST(SystemLogTest, SyslogTakesTheMessageAsData) {
    SyslogSystemLog sink;
    sink.write({SystemLogLevel::debug, "AppLogger", "ModbusQuillonApp", "%n%n%s%s%s%s%x%p"});
    // The test passes as long as write returns without crashing.
    SUCCEED();
}

} // namespace

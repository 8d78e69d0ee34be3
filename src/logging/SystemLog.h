#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Severity of a system-log line.
enum class SystemLogLevel { debug, info, notice, error, fault };

// The syslog(3) priority of a level.
int syslogPriority(SystemLogLevel level) noexcept;

// One system-log line as handed to the sink.
struct SystemLogEntry {
    SystemLogLevel level = SystemLogLevel::notice;
    std::string subsystem; // empty for the default logger
    std::string category;  // empty for the default logger
    std::string message;   // UTF-8, never interpreted as a format

    // The line as it reaches the system log: "[subsystem/category] message",
    // or the bare message for the default logger.
    std::string text() const;
};

// Where system-log lines go. The process-wide sink is syslog(3); tests
// install a capturing one.
class SystemLog {
public:
    virtual ~SystemLog();
    virtual void write(const SystemLogEntry& entry) = 0;

    // The installed sink, or the syslog one when none is installed.
    static std::shared_ptr<SystemLog> current();
    // Replaces the process-wide sink; nullptr restores syslog.
    static void install(std::shared_ptr<SystemLog> sink);
};

// Writes to syslog(3), ident "ModbusQuillon", facility LOG_USER.
class SyslogSystemLog final : public SystemLog {
public:
    void write(const SystemLogEntry& entry) override;
};

// Keeps every entry in memory; safe to use from any thread.
class CapturingSystemLog final : public SystemLog {
public:
    void write(const SystemLogEntry& entry) override;
    std::vector<SystemLogEntry> entries() const;
    // The text() of every entry, in order.
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<SystemLogEntry> m_entries;
};

// Installs a sink for the lifetime of the object and restores the previous one.
class ScopedSystemLog {
public:
    explicit ScopedSystemLog(std::shared_ptr<SystemLog> sink);
    ~ScopedSystemLog();
    ScopedSystemLog(const ScopedSystemLog&) = delete;
    ScopedSystemLog& operator=(const ScopedSystemLog&) = delete;

private:
    std::shared_ptr<SystemLog> m_previous;
};

// A named system logger: its subsystem and category prefix every line it
// writes. A default-constructed one has neither. Messages are passed as data,
// so "%" in a message is written as it stands.
class SystemLogger {
public:
    SystemLogger() = default;
    SystemLogger(std::string subsystem, std::string category);

    void log(SystemLogLevel level, const QString& message) const;
    void debug(const QString& message) const { log(SystemLogLevel::debug, message); }
    void info(const QString& message) const { log(SystemLogLevel::info, message); }
    void notice(const QString& message) const { log(SystemLogLevel::notice, message); }
    void error(const QString& message) const { log(SystemLogLevel::error, message); }
    void fault(const QString& message) const { log(SystemLogLevel::fault, message); }

    const std::string& subsystem() const { return m_subsystem; }
    const std::string& category() const { return m_category; }

private:
    std::string m_subsystem;
    std::string m_category;
};

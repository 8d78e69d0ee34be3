/*
 * Routes system-log lines through one process-wide sink. SystemLogger builds an entry and hands it
 * to SystemLog::current(), which returns the installed sink (read under sinkMutex) or else a
 * syslog sink that is made once and never freed. install and ScopedSystemLog swap the installed
 * sink under the same mutex; ScopedSystemLog puts the previous sink back when it is destroyed.
 * CapturingSystemLog keeps entries under its own mutex, so tests can read them back as entries or
 * as text lines.
 */
#include "logging/SystemLog.h"

#include <syslog.h>

namespace {

std::mutex sinkMutex;
// A null pointer means no sink is installed, so current() falls back to syslog.
std::shared_ptr<SystemLog> installedSink; // guarded by sinkMutex

std::shared_ptr<SystemLog> syslogSink() {
    // Never destroyed, so lines written during static destruction still work.
    static auto* sink = new std::shared_ptr<SystemLog>(std::make_shared<SyslogSystemLog>());
    return *sink;
}

} // namespace

int syslogPriority(SystemLogLevel level) noexcept {
    switch (level) {
    case SystemLogLevel::debug:
        return LOG_DEBUG;
    case SystemLogLevel::info:
        return LOG_INFO;
    case SystemLogLevel::notice:
        return LOG_NOTICE;
    case SystemLogLevel::error:
        return LOG_ERR;
    case SystemLogLevel::fault:
        return LOG_CRIT;
    }
    // Reached only for a value outside the enumerators; such a level is logged at notice.
    return LOG_NOTICE;
}

std::string SystemLogEntry::text() const {
    // The prefix is dropped only when both parts are empty; a subsystem "net" with an empty
    // category gives "[net/] message".
    if (subsystem.empty() && category.empty())
        return message;
    return "[" + subsystem + "/" + category + "] " + message;
}

SystemLog::~SystemLog() = default;

// current() returns a copy of the shared_ptr, so a sink replaced by another thread stays alive
// until the write through it returns.
std::shared_ptr<SystemLog> SystemLog::current() {
    {
        std::lock_guard lock(sinkMutex);
        if (installedSink)
            return installedSink;
    }
    // Fetched after the lock is released.
    return syslogSink();
}

void SystemLog::install(std::shared_ptr<SystemLog> sink) {
    std::lock_guard lock(sinkMutex);
    installedSink = std::move(sink);
}

void SyslogSystemLog::write(const SystemLogEntry& entry) {
    static std::once_flag opened;
    // openlog runs once per process, before the first line, even when several threads write first
    // at the same moment; LOG_PID adds the process id to each line.
    std::call_once(opened, [] { openlog("ModbusQuillon", LOG_PID, LOG_USER); });
    const std::string line = entry.text();
    // The text is data, never the format.
    syslog(syslogPriority(entry.level), "%s", line.c_str());
}

void CapturingSystemLog::write(const SystemLogEntry& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

std::vector<SystemLogEntry> CapturingSystemLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> CapturingSystemLog::lines() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.push_back(entry.text());
    return result;
}

void CapturingSystemLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

ScopedSystemLog::ScopedSystemLog(std::shared_ptr<SystemLog> sink) {
    std::lock_guard lock(sinkMutex);
    // The previous sink may be null (syslog in use). Scopes must end in reverse order, or an inner
    // destructor reinstalls a sink that an outer scope had already replaced.
    m_previous = std::exchange(installedSink, std::move(sink));
}

ScopedSystemLog::~ScopedSystemLog() {
    std::lock_guard lock(sinkMutex);
    installedSink = std::move(m_previous);
}

SystemLogger::SystemLogger(std::string subsystem, std::string category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category)) {}

void SystemLogger::log(SystemLogLevel level, const QString& message) const {
    SystemLogEntry entry{level, m_subsystem, m_category, message.toStdString()};
    // A new entry is built on every call; toStdString gives the message as UTF-8.
    SystemLog::current()->write(entry);
}

#pragma once

#include "logging/enumLogLevel.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes the application's log lines to one text file in the logs folder
// (AppPaths::logsFolder()), filtered by level, and rotates the file by size,
// keeping numbered copies ("<name>.1" is the newest).
//
// The caller filters and formats a line; appending and rotating happen on a
// worker thread of the logger's own, one line at a time in call order, so a
// caller never waits for the disk. The settings the worker reads (file
// location, file name, size limit, rotation count) are shared under a lock
// and apply from the next line appended.
class FileLogger {
public:
    static constexpr std::uint64_t bytesPerMegabyte = 1048576;

    // The process-wide instance, created on first use. Its worker is stopped
    // at process exit after writing what is still queued (bounded in time).
    static FileLogger& shared();

    FileLogger();
    // Writes what is queued (for at most a short while) and stops the worker.
    ~FileLogger();
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // Stores the settings, creates the logs folder and, when missing, an empty
    // log file. False when the folder cannot be made or the file name is not a
    // plain file name; nothing is written until a later configure succeeds.
    bool configure(const QString& filename, bool enabled, enumLogLevel level,
                   std::uint64_t maxFileSize, std::uint64_t rotationCount);

    // Queues one line when the logger is configured, enabled and the level is
    // at least as severe as the configured one. Returns at once.
    void log(enumLogLevel level, const QString& component, const QString& function,
             const QString& message);

    // Severity rank: emergency 1 ... debug 8; an unknown value ranks 8.
    static int levelRank(enumLogLevel level) noexcept;

    // Waits until every line queued before the call has been handled.
    // Must not be called while writing is paused.
    void flush();
    // Test aids: hold the worker before its next line, and let it go again.
    void pauseWriting();
    void resumeWriting();

    bool Initialised() const { return m_initialised.load(std::memory_order_acquire); }
    void setInitialised(bool value) { m_initialised.store(value, std::memory_order_release); }
    bool logEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void setLogEnabled(bool value) { m_enabled.store(value, std::memory_order_relaxed); }
    enumLogLevel logLevel() const { return m_level.load(std::memory_order_relaxed); }
    void setLogLevel(enumLogLevel value) { m_level.store(value, std::memory_order_relaxed); }

    QString logFilename() const;
    void setLogFilename(const QString& value);
    // Size limit in units of 1,048,576 bytes.
    std::uint64_t logMaxFileSize() const;
    void setLogMaxFileSize(std::uint64_t value);
    // Files kept, the current one included.
    std::uint64_t logRotationCount() const;
    void setLogRotationCount(std::uint64_t value);
    // Absolute path of the current log file; empty until configured.
    QString logURL() const;
    void setLogURL(const QString& value);

private:
    struct FileSettings;
    struct FileState;

    void enqueue(std::string line);
    void stop();
    void run();
    void writeLine(const std::string& line, FileSettings& settings, FileState& state);
    void refreshSettings(FileSettings& settings, FileState& state);
    void rotateIfNeeded(const FileSettings& settings, FileState& state);

    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_enabled{false};
    std::atomic<enumLogLevel> m_level{enumLogLevel::debug};
    // Bumped under m_mutex on every change of the shared settings.
    std::atomic<std::uint64_t> m_settingsVersion{0};

    // Guards everything below. Only plain strings cross to the worker: the
    // QString values stay on the caller's side.
    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_workDone;
    QString m_logFilename;
    std::string m_encodedFilename;
    std::uint64_t m_logMaxFileSize = 1;
    std::uint64_t m_logRotationCount = 5;
    QString m_logURL;
    std::string m_encodedURL;
    std::vector<std::string> m_queue; // finished UTF-8 lines
    std::uint64_t m_submitted = 0;
    std::uint64_t m_completed = 0;
    bool m_workerIdle = false;
    bool m_paused = false;
    bool m_stopping = false;
    bool m_workerStopped = false;
    std::chrono::steady_clock::time_point m_stopDeadline;
    std::thread m_worker;
};

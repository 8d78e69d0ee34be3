#include "logging/FileLogger.h"

#include "logging/AppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines still queued at exit are written for at most this long.
constexpr auto stopGracePeriod = std::chrono::seconds(2);
// Bytes collected before one write() call.
constexpr std::size_t writeChunk = 64 * 1024;

FileLogger* sharedInstance = nullptr;

bool onMainThread() {
    if (const QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return ::gettid() == ::getpid();
}

// Appends a text as UTF-8; plain ASCII is copied without a conversion.
void appendUtf8(std::string& out, const QString& text) {
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && data[i] < 0x80)
        ++i;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(i));
    for (qsizetype j = 0; j < i; ++j)
        out[start + static_cast<std::size_t>(j)] = static_cast<char>(data[j]);
    if (i < size) {
        const QByteArray rest = QStringView(text).mid(i).toUtf8();
        out.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    }
}

// Appends "dd-MMM-yyyy HH:mm:ss.SSS" in the current locale and time zone.
// The part up to the seconds is kept per thread for the current second and
// locale, so a line costs one locale formatting per second at most.
void appendTimestamp(std::string& out) {
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    const int millis = static_cast<int>(msecs - second * 1000);

    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QLocale cachedLocale;
    thread_local std::string cachedPrefix;
    thread_local bool asciiDigits = true;

    const QLocale locale;
    if (second != cachedSecond || !(locale == cachedLocale)) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        cachedPrefix.clear();
        appendUtf8(cachedPrefix, locale.toString(time, u"dd-MMM-yyyy HH:mm:ss"));
        cachedLocale = locale;
        cachedSecond = second;
        asciiDigits = locale.zeroDigit() == QLatin1String("0");
    }
    if (!asciiDigits) {
        // Locales with other digits format the milliseconds themselves.
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        appendUtf8(out, locale.toString(time, u"dd-MMM-yyyy HH:mm:ss.zzz"));
        return;
    }
    out.append(cachedPrefix);
    const char digits[4] = {'.', static_cast<char>('0' + millis / 100),
                            static_cast<char>('0' + millis / 10 % 10),
                            static_cast<char>('0' + millis % 10)};
    out.append(digits, 4);
}

// A plain file name: not empty, no folder part, not "." or "..".
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

void printWriteError(int error) {
    const std::string text =
        "FileLogger write error: " + std::error_code(error, std::generic_category()).message() +
        "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The byte limit of a size in megabytes; saturates instead of wrapping.
std::uint64_t byteLimit(std::uint64_t megabytes) {
    constexpr std::uint64_t maxMegabytes =
        std::numeric_limits<std::uint64_t>::max() / FileLogger::bytesPerMegabyte;
    if (megabytes > maxMegabytes)
        return std::numeric_limits<std::uint64_t>::max();
    return megabytes * FileLogger::bytesPerMegabyte;
}

// The numbers of the rotated copies "<name>.<n>" present in `folder` (decimal,
// no leading zeros), so that rotation touches only files that exist.
std::vector<std::uint64_t> existingCopies(const std::string& folder, const std::string& name) {
    std::vector<std::uint64_t> numbers;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return numbers;
    const std::string prefix = name + ".";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() <= prefix.size() || entryName.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view digits = entryName.substr(prefix.size());
        if (digits.size() > 20 || digits.front() == '0')
            continue;
        std::uint64_t value = 0;
        bool valid = true;
        for (const char c : digits) {
            if (c < '0' || c > '9' ||
                value > (std::numeric_limits<std::uint64_t>::max() - (c - '0')) / 10) {
                valid = false;
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (valid)
            numbers.push_back(value);
    }
    ::closedir(dir);
    return numbers;
}

} // namespace

// What the worker reads of the shared settings, copied under the lock.
struct FileLogger::FileSettings {
    std::uint64_t version = std::numeric_limits<std::uint64_t>::max();
    std::string path;     // the current file, in the file system's encoding
    std::string folder;   // the folder of the current file
    std::string filename; // base name of the rotated copies
    std::uint64_t maxFileSize = 0;
    std::uint64_t rotationCount = 0;

    std::string copyPath(std::uint64_t number) const {
        return folder + "/" + filename + "." + std::to_string(number);
    }
};

// The worker's view of the current file between lines of one batch.
struct FileLogger::FileState {
    int fd = -1;
    bool sizeKnown = false;
    std::uint64_t size = 0;
    std::string pending;

    // Appends what is collected; prints the error when that fails.
    void writePending() {
        std::size_t done = 0;
        while (done < pending.size()) {
            const ssize_t written = ::write(fd, pending.data() + done, pending.size() - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                pending.clear();
                closeFile();
                sizeKnown = false;
                printWriteError(error);
                return;
            }
            done += static_cast<std::size_t>(written);
        }
        pending.clear();
    }

    void closeFile() {
        if (fd < 0)
            return;
        if (!pending.empty())
            writePending();
        if (fd < 0)
            return;
        const int result = ::close(fd);
        fd = -1;
        if (result != 0 && errno != EINTR) {
            sizeKnown = false;
            printWriteError(errno);
        }
    }
};

FileLogger& FileLogger::shared() {
    // Never deleted: code running during static destruction may still log.
    // The worker is stopped at exit so that no thread outlives main.
    static FileLogger* const instance = [] {
        sharedInstance = new FileLogger;
        std::atexit([] { sharedInstance->stop(); });
        return sharedInstance;
    }();
    return *instance;
}

FileLogger::FileLogger()
    : m_worker([this] { run(); }) {
    // The worker is the logger's serial queue; its name shows in ps, top and gdb.
    ::pthread_setname_np(m_worker.native_handle(), "FileLoggerQueue");
}

FileLogger::~FileLogger() {
    stop();
}

int FileLogger::levelRank(enumLogLevel level) noexcept {
    switch (level) {
    case enumLogLevel::emergency:
        return 1;
    case enumLogLevel::alert:
        return 2;
    case enumLogLevel::critical:
        return 3;
    case enumLogLevel::error:
        return 4;
    case enumLogLevel::warning:
        return 5;
    case enumLogLevel::notice:
        return 6;
    case enumLogLevel::info:
        return 7;
    case enumLogLevel::debug:
        return 8;
    }
    return 8;
}

bool FileLogger::configure(const QString& filename, bool enabled, enumLogLevel level,
                           std::uint64_t maxFileSize, std::uint64_t rotationCount) {
    setInitialised(false);
    setLogFilename(filename);
    setLogEnabled(enabled);
    setLogLevel(level);
    setLogMaxFileSize(maxFileSize);
    setLogRotationCount(rotationCount);

    // A name with a folder part, or none at all, would let rotation move
    // files outside the logs folder.
    if (!isPlainFileName(filename))
        return false;
    const QString folder = AppPaths::logsFolder();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return false;

    const QString path = folder + QLatin1Char('/') + filename;
    setLogURL(path);
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);

    setInitialised(true);
    return true;
}

void FileLogger::log(enumLogLevel level, const QString& component, const QString& function,
                     const QString& message) {
    if (!Initialised() || !logEnabled())
        return;
    if (levelRank(level) > levelRank(logLevel()))
        return;

    const char* levelText = enumLogLevelRawText(level);
    const char* threadWord = onMainThread() ? "Main" : "Background";
    std::string line;
    line.reserve(
        static_cast<std::size_t>(48 + component.size() + function.size() + message.size() * 3 / 2));
    appendTimestamp(line);
    line.push_back(' ');
    line.append(levelText);
    line.push_back(' ');
    line.append(threadWord);
    line.push_back(' ');
    appendUtf8(line, component);
    line.push_back(' ');
    appendUtf8(line, function);
    line.append(": ");
    appendUtf8(line, message);
    line.push_back('\n');
    enqueue(std::move(line));
}

void FileLogger::enqueue(std::string line) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(line));
        ++m_submitted;
        wake = m_workerIdle && !m_paused;
        m_workerIdle = m_workerIdle && !wake;
    }
    if (wake)
        m_workAvailable.notify_one();
}

void FileLogger::flush() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_submitted;
    m_workDone.wait(lock, [&] { return m_completed >= target || m_workerStopped; });
}

void FileLogger::pauseWriting() {
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void FileLogger::resumeWriting() {
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_workAvailable.notify_one();
}

void FileLogger::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        m_stopDeadline = std::chrono::steady_clock::now() + stopGracePeriod;
    }
    m_workAvailable.notify_one();
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard lock(m_mutex);
    m_workerStopped = true;
    m_workDone.notify_all();
}

QString FileLogger::logFilename() const {
    std::lock_guard lock(m_mutex);
    return m_logFilename;
}

void FileLogger::setLogFilename(const QString& value) {
    std::lock_guard lock(m_mutex);
    m_logFilename = value;
    m_encodedFilename = QFile::encodeName(value).toStdString();
    m_settingsVersion.fetch_add(1, std::memory_order_release);
}

std::uint64_t FileLogger::logMaxFileSize() const {
    std::lock_guard lock(m_mutex);
    return m_logMaxFileSize;
}

void FileLogger::setLogMaxFileSize(std::uint64_t value) {
    std::lock_guard lock(m_mutex);
    m_logMaxFileSize = value;
    m_settingsVersion.fetch_add(1, std::memory_order_release);
}

std::uint64_t FileLogger::logRotationCount() const {
    std::lock_guard lock(m_mutex);
    return m_logRotationCount;
}

void FileLogger::setLogRotationCount(std::uint64_t value) {
    std::lock_guard lock(m_mutex);
    m_logRotationCount = value;
    m_settingsVersion.fetch_add(1, std::memory_order_release);
}

QString FileLogger::logURL() const {
    std::lock_guard lock(m_mutex);
    return m_logURL;
}

void FileLogger::setLogURL(const QString& value) {
    std::lock_guard lock(m_mutex);
    m_logURL = value;
    m_encodedURL = QFile::encodeName(value).toStdString();
    m_settingsVersion.fetch_add(1, std::memory_order_release);
}

void FileLogger::run() {
    std::vector<std::string> batch;
    FileSettings settings;
    FileState state;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workerIdle = true;
        m_workAvailable.wait(lock, [&] { return m_stopping || (!m_paused && !m_queue.empty()); });
        m_workerIdle = false;
        if (m_queue.empty())
            break; // stopping with nothing left
        batch.swap(m_queue);
        const bool stopping = m_stopping;
        const auto deadline = m_stopDeadline;
        lock.unlock();

        for (const std::string& line : batch) {
            if (stopping && std::chrono::steady_clock::now() > deadline)
                break; // quitting: what is left is lost
            refreshSettings(settings, state);
            writeLine(line, settings, state);
        }
        // The next batch looks at the file afresh: it may have changed meanwhile.
        state.closeFile();
        state.sizeKnown = false;
        const auto handled = batch.size();
        batch.clear();

        lock.lock();
        m_completed += handled;
        m_workDone.notify_all();
    }
}

void FileLogger::refreshSettings(FileSettings& settings, FileState& state) {
    const std::uint64_t version = m_settingsVersion.load(std::memory_order_acquire);
    if (version == settings.version)
        return;
    std::string path;
    {
        std::lock_guard lock(m_mutex);
        settings.version = m_settingsVersion.load(std::memory_order_relaxed);
        path = m_encodedURL;
        settings.filename = m_encodedFilename;
        settings.maxFileSize = m_logMaxFileSize;
        settings.rotationCount = m_logRotationCount;
    }
    if (path != settings.path) {
        state.closeFile();
        state.sizeKnown = false;
    }
    settings.path = path;
    const auto slash = path.rfind('/');
    settings.folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void FileLogger::writeLine(const std::string& line, FileSettings& settings, FileState& state) {
    rotateIfNeeded(settings, state);
    if (state.fd < 0) {
        // Never created here: a file removed from outside stays removed until
        // the next configure.
        state.fd = ::open(settings.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (state.fd < 0) {
            state.sizeKnown = false;
            return; // the line is lost
        }
        struct stat info {};
        if (::fstat(state.fd, &info) == 0) {
            state.size = static_cast<std::uint64_t>(info.st_size);
            state.sizeKnown = true;
        } else {
            state.sizeKnown = false;
        }
    }
    state.pending.append(line);
    state.size += line.size();
    if (state.pending.size() >= writeChunk)
        state.writePending();
}

void FileLogger::rotateIfNeeded(const FileSettings& settings, FileState& state) {
    if (!state.sizeKnown) {
        struct stat info {};
        if (::stat(settings.path.c_str(), &info) != 0)
            return; // no file: no rotation
        state.size = static_cast<std::uint64_t>(info.st_size);
        state.sizeKnown = true;
    }
    if (state.size < byteLimit(settings.maxFileSize))
        return;

    state.closeFile();
    state.sizeKnown = false;
    const std::uint64_t count = settings.rotationCount;
    if (count <= 1) {
        // Only the current file is kept: start it afresh.
        const int fd = ::open(settings.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return;
    }

    ::unlink(settings.copyPath(count - 1).c_str());
    std::vector<std::uint64_t> copies = existingCopies(settings.folder, settings.filename);
    std::erase_if(copies, [&](std::uint64_t n) { return n < 1 || n > count - 2; });
    std::sort(copies.rbegin(), copies.rend());
    for (const std::uint64_t n : copies)
        ::rename(settings.copyPath(n).c_str(), settings.copyPath(n + 1).c_str());

    // When the current file cannot be moved aside it is kept and appended to;
    // emptying it would lose the log.
    if (::rename(settings.path.c_str(), settings.copyPath(1).c_str()) != 0)
        return;
    const int fd = ::open(settings.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

#pragma once

// A failing disk for SQLite: while it lives, every connection opened in the
// process goes through a file system that passes everything to SQLite's own,
// except that, once armed, it lets a number of writes to the files whose names
// end with a suffix through and fails the next one with the error given (an
// I/O error, a full disk), as a disk that fails in the middle of a save does.
//
//   FaultyFileSystem disk;                   // before the store is opened
//   auto container = open();
//   disk.failOneWrite("-wal", 20, SQLITE_IOERR_WRITE);
//   ... a save that writes more than 20 pages fails in its middle ...

#include <QByteArray>

#include <atomic>

struct sqlite3_vfs;

class FaultyFileSystem {
public:
    FaultyFileSystem();
    ~FaultyFileSystem();
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    // Lets `passing` more writes to files named "...<suffix>" through, fails the
    // next one with `code`, and lets every later one through again.
    void failOneWrite(const QByteArray& suffix, int passing, int code);
    // How many writes it has failed.
    int failures() const { return m_failures.load(); }

    // For the shim's functions.
    struct File;
    bool shouldFail(const File& file);
    int code() const { return m_code; }
    sqlite3_vfs* real() const { return m_real; }

private:
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs* m_vfs = nullptr;
    QByteArray m_suffix;
    std::atomic<int> m_passing{-1};
    std::atomic<int> m_failures{0};
    int m_code = 0;
};

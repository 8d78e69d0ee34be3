/*
 * Wraps SQLite's default VFS in a shim VFS that forwards every call to it, except that file writes
 * can be made to fail. Each open file is a File header followed by the real VFS's file in the same
 * block SQLite allocates, so the shim methods reach the real file by pointer. failOneWrite arms a
 * countdown: writes to files whose name ends with the suffix pass until the count runs out, and
 * then one write returns the chosen error code.
 */
#include "support/FaultyFileSystem.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>

// One open file: SQLite's own file follows this header in the same block.
struct FaultyFileSystem::File {
    // Must be the first member so the sqlite3_file* SQLite passes in can be cast to File*.
    sqlite3_file base;
    sqlite3_file* real;
    // Lets shimWrite reach the countdown of the object that registered the VFS.
    FaultyFileSystem* owner;
    // Built with placement new in shimOpen and destroyed by hand in shimClose, since SQLite
    // allocates the block as raw memory.
    QByteArray name;
};

namespace {

// vfs is first so the sqlite3_vfs* SQLite passes back can be cast to Shim* to find owner.
struct Shim {
    sqlite3_vfs vfs;
    FaultyFileSystem* owner;
};

using File = FaultyFileSystem::File;

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int shimClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    // A real file without methods was never opened, so only the name is destroyed.
    const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
    reinterpret_cast<File*>(f)->name.~QByteArray();
    return rc;
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    File* file = reinterpret_cast<File*>(f);
    // Only writes are checked; a failed write never reaches the real file, which stays unchanged.
    if (file->owner->shouldFail(*file)) {
        return file->owner->code();
    }
    return file->real->pMethods->xWrite(file->real, buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int shimUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Every method SQLite may call on a file, up to version 3 (WAL's shared
// memory and memory-mapped reads); the version offered is the real file's.
const sqlite3_io_methods shimMethods[] = {
    {1, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
     shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
     shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap,
     shimShmLock, shimShmBarrier, shimShmUnmap, nullptr, nullptr},
    {3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
     shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap,
     shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch},
};

FaultyFileSystem* ownerOf(sqlite3_vfs* vfs) {
    return reinterpret_cast<Shim*>(vfs)->owner;
}

// file + 1 is the byte right after the header, where szOsFile reserved room for the real VFS's
// file.
int shimOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    FaultyFileSystem* owner = ownerOf(vfs);
    File* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->owner = owner;
    // The name is built before the real open so both the failure path and shimClose can destroy
    // it.
    new (&file->name) QByteArray(name != nullptr ? QByteArray(name) : QByteArray());
    const int rc = owner->real()->xOpen(owner->real(), name, file->real, flags, outFlags);
    if (file->real->pMethods == nullptr) {
        // The real open failed before it took anything: nothing to close.
        file->name.~QByteArray();
        return rc;
    }
    // The shim offers the same method version as the real file, capped at 3, the highest in
    // shimMethods; a version 2 file gets the table without xFetch and xUnfetch.
    const int version = std::min(file->real->pMethods->iVersion, 3);
    file->base.pMethods = &shimMethods[version - 1];
    return rc;
}

// Every VFS call except xOpen goes to the real VFS unchanged, with the real VFS as its first
// argument.
#define FORWARD(name, ...) ownerOf(vfs)->real()->name(ownerOf(vfs)->real(), __VA_ARGS__)
int shimDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return FORWARD(xDelete, name, syncDir);
}
int shimAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return FORWARD(xAccess, name, flags, out);
}
int shimFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return FORWARD(xFullPathname, name, size, out);
}
void* shimDlOpen(sqlite3_vfs* vfs, const char* name) {
    return FORWARD(xDlOpen, name);
}
void shimDlError(sqlite3_vfs* vfs, int size, char* out) {
    FORWARD(xDlError, size, out);
}
void (*shimDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return FORWARD(xDlSym, handle, symbol);
}
void shimDlClose(sqlite3_vfs* vfs, void* handle) {
    FORWARD(xDlClose, handle);
}
int shimRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return FORWARD(xRandomness, size, out);
}
int shimSleep(sqlite3_vfs* vfs, int microseconds) {
    return FORWARD(xSleep, microseconds);
}
int shimCurrentTime(sqlite3_vfs* vfs, double* out) {
    return FORWARD(xCurrentTime, out);
}
int shimGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return FORWARD(xGetLastError, size, out);
}
int shimCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return FORWARD(xCurrentTimeInt64, out);
}
#undef FORWARD

} // namespace

FaultyFileSystem::FaultyFileSystem() {
    // Initialised first so sqlite3_vfs_find returns the default VFS.
    sqlite3_initialize();
    m_real = sqlite3_vfs_find(nullptr);
    auto* shim = new Shim{};
    shim->owner = this;
    sqlite3_vfs& v = shim->vfs;
    // Version 2 covers xCurrentTimeInt64, the last method set here.
    v.iVersion = 2;
    // Room for the File header plus the real VFS's file that follows it.
    v.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
    v.mxPathname = m_real->mxPathname;
    v.zName = "mq-faulty";
    v.xOpen = shimOpen;
    v.xDelete = shimDelete;
    v.xAccess = shimAccess;
    v.xFullPathname = shimFullPathname;
    v.xDlOpen = shimDlOpen;
    v.xDlError = shimDlError;
    v.xDlSym = shimDlSym;
    v.xDlClose = shimDlClose;
    v.xRandomness = shimRandomness;
    v.xSleep = shimSleep;
    v.xCurrentTime = shimCurrentTime;
    v.xGetLastError = shimGetLastError;
    v.xCurrentTimeInt64 = shimCurrentTimeInt64;
    m_vfs = &v;
    // Registered as the default, so connections that name no VFS go through the shim.
    sqlite3_vfs_register(m_vfs, 1);
}

FaultyFileSystem::~FaultyFileSystem() {
    // Connections opened through it must be closed first.
    sqlite3_vfs_unregister(m_vfs);
    // m_vfs points at the first member of the Shim made in the constructor, so the cast recovers
    // that allocation.
    delete reinterpret_cast<Shim*>(m_vfs);
}

// passing counts matching writes let through first: 0 fails the next one, 2 fails the third; a
// negative count disarms. The count is stored last, after suffix and code.
void FaultyFileSystem::failOneWrite(const QByteArray& suffix, int passing, int code) {
    m_suffix = suffix;
    m_code = code;
    m_passing.store(passing);
}

bool FaultyFileSystem::shouldFail(const File& file) {
    // Writes to other files neither fail nor use up the count.
    if (m_passing.load() < 0 || !file.name.endsWith(m_suffix)) {
        return false;
    }
    // fetch_sub returns the value before the decrement: with 2, writes see 2 and 1 and pass, the
    // one seeing 0 fails, and the count is then -1, so one arming fails exactly one write.
    if (m_passing.fetch_sub(1) == 0) {
        ++m_failures;
        return true;
    }
    return false;
}

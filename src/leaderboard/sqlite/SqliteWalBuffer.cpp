#include "leaderboard/sqlite/SqliteWalBuffer.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <string>

namespace leaderboard::sqlite {

namespace {

// Past this much held, a write goes out at once: a transaction that spills
// its cache into the log need not be held whole.
constexpr size_t WRITE_OUT_AT = size_t{64} << 10;
// The default VFS takes at most 128 KiB per write.
constexpr size_t LARGEST_WRITE = size_t{64} << 10;

sqlite3_vfs* underlying = nullptr;  // the default VFS, which does the work

// A log file: SQLite sees this header, the default VFS's own file object
// follows it in the same block.
struct WalFile {
    sqlite3_file base;
    sqlite3_int64 heldFrom;  // where in the file `held` starts
    std::string* held;       // what was written since the last write-out

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + realOffset()); }
    static constexpr size_t realOffset() {
        constexpr size_t align = alignof(std::max_align_t);
        return (sizeof(WalFile) + align - 1) / align * align;
    }
};

WalFile& wal(sqlite3_file* file) { return *reinterpret_cast<WalFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return wal(file).real(); }
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *real(file)->pMethods; }

int writeOut(sqlite3_file* file) {
    WalFile& w = wal(file);
    int rc = SQLITE_OK;
    for (size_t from = 0; from < w.held->size() && rc == SQLITE_OK; from += LARGEST_WRITE) {
        const size_t amount = std::min(LARGEST_WRITE, w.held->size() - from);
        rc = methodsOf(file).xWrite(w.real(), w.held->data() + from, static_cast<int>(amount),
                                    w.heldFrom + static_cast<sqlite3_int64>(from));
    }
    // Failed or not, what was held is gone: SQLite fails the commit, and
    // its next one writes those frames again.
    w.held->clear();
    return rc;
}

int heldClose(sqlite3_file* file) {
    const int written = writeOut(file);
    const int closed = methodsOf(file).xClose(real(file));
    delete wal(file).held;
    wal(file).held = nullptr;
    return written != SQLITE_OK ? written : closed;
}

int heldRead(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xRead(real(file), into, amount, offset);
}

// Only writes that continue the held ones are gathered; any other goes
// after what is held, in the order SQLite made them.
int heldWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    WalFile& w = wal(file);
    const auto heldEnd = w.heldFrom + static_cast<sqlite3_int64>(w.held->size());
    if (!w.held->empty() && offset != heldEnd) {
        if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    }
    if (w.held->empty()) w.heldFrom = offset;
    try {
        w.held->append(static_cast<const char*>(data), static_cast<size_t>(amount));
    } catch (const std::bad_alloc&) {
        w.held->clear();
        return SQLITE_IOERR_NOMEM;
    }
    return w.held->size() >= WRITE_OUT_AT ? writeOut(file) : SQLITE_OK;
}

int heldTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xTruncate(real(file), size);
}

int heldSync(sqlite3_file* file, int flags) {
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xSync(real(file), flags);
}

int heldFileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xFileSize(real(file), size);
}

int heldLock(sqlite3_file* file, int level) { return methodsOf(file).xLock(real(file), level); }
int heldUnlock(sqlite3_file* file, int level) { return methodsOf(file).xUnlock(real(file), level); }
int heldCheckReservedLock(sqlite3_file* file, int* out) { return methodsOf(file).xCheckReservedLock(real(file), out); }

int heldFileControl(sqlite3_file* file, int op, void* arg) {
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xFileControl(real(file), op, arg);
}

int heldSectorSize(sqlite3_file* file) { return methodsOf(file).xSectorSize(real(file)); }
int heldDeviceCharacteristics(sqlite3_file* file) { return methodsOf(file).xDeviceCharacteristics(real(file)); }

// SQLite keeps its shared index and memory maps on the database file, not
// on the log; these only pass on what a newer default VFS may ask.
int heldShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    if (methodsOf(file).iVersion < 2) return SQLITE_IOERR;
    return methodsOf(file).xShmMap(real(file), page, size, extend, out);
}
int heldShmLock(sqlite3_file* file, int offset, int n, int flags) {
    if (methodsOf(file).iVersion < 2) return SQLITE_IOERR;
    return methodsOf(file).xShmLock(real(file), offset, n, flags);
}
void heldShmBarrier(sqlite3_file* file) {
    if (methodsOf(file).iVersion >= 2) methodsOf(file).xShmBarrier(real(file));
}
int heldShmUnmap(sqlite3_file* file, int deleteFlag) {
    if (methodsOf(file).iVersion < 2) return SQLITE_OK;
    return methodsOf(file).xShmUnmap(real(file), deleteFlag);
}
int heldFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    *out = nullptr;
    if (methodsOf(file).iVersion < 3) return SQLITE_OK;
    if (const int rc = writeOut(file); rc != SQLITE_OK) return rc;
    return methodsOf(file).xFetch(real(file), offset, amount, out);
}
int heldUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* at) {
    if (methodsOf(file).iVersion < 3) return SQLITE_OK;
    return methodsOf(file).xUnfetch(real(file), offset, at);
}

const sqlite3_io_methods WAL_METHODS = {
    3,
    heldClose,
    heldRead,
    heldWrite,
    heldTruncate,
    heldSync,
    heldFileSize,
    heldLock,
    heldUnlock,
    heldCheckReservedLock,
    heldFileControl,
    heldSectorSize,
    heldDeviceCharacteristics,
    heldShmMap,
    heldShmLock,
    heldShmBarrier,
    heldShmUnmap,
    heldFetch,
    heldUnfetch,
};

// Every file but a log is the default VFS's own, made in the block SQLite
// gave, so SQLite calls the default methods directly.
int heldOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if ((flags & SQLITE_OPEN_WAL) == 0) return underlying->xOpen(underlying, name, file, flags, outFlags);
    WalFile& w = wal(file);
    w.base.pMethods = nullptr;
    sqlite3_file* inner = w.real();
    inner->pMethods = nullptr;
    const int rc = underlying->xOpen(underlying, name, inner, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (inner->pMethods) inner->pMethods->xClose(inner);
        return rc;
    }
    w.held = new (std::nothrow) std::string;
    if (!w.held) {
        inner->pMethods->xClose(inner);
        return SQLITE_NOMEM;
    }
    w.heldFrom = 0;
    w.base.pMethods = &WAL_METHODS;
    return SQLITE_OK;
}

sqlite3_vfs vfs;

}  // namespace

const char* walBufferVfs() {
    static std::once_flag once;
    std::call_once(once, [] {
        underlying = sqlite3_vfs_find(nullptr);
        vfs = *underlying;  // the rest, pAppData included, as the default expects
        vfs.pNext = nullptr;
        vfs.zName = "kaldora-wal-buffer";
        vfs.szOsFile = static_cast<int>(WalFile::realOffset()) + underlying->szOsFile;
        vfs.xOpen = heldOpen;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

}  // namespace leaderboard::sqlite

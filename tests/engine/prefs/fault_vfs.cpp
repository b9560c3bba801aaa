/*
 * Wraps SQLite's default VFS in one that passes calls through and can refuse writes, syncs and
 * side-file opens. FaultVfsName must run before a store uses it: it finds the platform's VFS,
 * fills in the wrapper and registers it under the returned name. Open then places the platform's
 * file behind its own struct, and SQLite's later calls on that file go through kMethods to the
 * real one. Write, Sync and Open consult one shared set of faults, so SetFaults also affects files
 * that are already open.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <cstring>

namespace ks::test {
namespace {

Faults g_faults;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// base must stay the first member: SQLite passes around a pointer to it, which Real casts back to
// FaultFile.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // the platform's file, allocated right after this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }
const sqlite3_io_methods* M(sqlite3_file* f) { return Real(f)->pMethods; }

int Close(sqlite3_file* f) { return M(f)->xClose(Real(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return M(f)->xRead(Real(f), p, n, off); }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  // With 2 set, two writes go through and later ones return SQLITE_FULL, as the count stays at 0.
  // Main file, WAL and journal writes draw on the same count; a negative one is left alone.
  if (g_faults.writes_before_full == 0) return SQLITE_FULL;
  if (g_faults.writes_before_full > 0) --g_faults.writes_before_full;
  return M(f)->xWrite(Real(f), p, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return M(f)->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (g_faults.fail_sync) return SQLITE_IOERR_FSYNC;
  return M(f)->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return M(f)->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return M(f)->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return M(f)->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return M(f)->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
  return M(f)->xShmMap(Real(f), pg, sz, extend, p);
}
int ShmLock(sqlite3_file* f, int off, int n, int flags) { return M(f)->xShmLock(Real(f), off, n, flags); }
void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return M(f)->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp) { return M(f)->xFetch(Real(f), off, amt, pp); }
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return M(f)->xUnfetch(Real(f), off, p); }

// Filled by position, so the order must match sqlite3_io_methods; version 3 is what lets SQLite
// use Fetch and Unfetch.
const sqlite3_io_methods kMethods = {3,        Close,       Read,          Write,      Truncate,    Sync,
                                     FileSize, Lock,        Unlock,        CheckReserved, FileControl, SectorSize,
                                     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,  Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* ff = reinterpret_cast<FaultFile*>(file);
  ff->base.pMethods = nullptr;
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  if (g_faults.refuse_side_files && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) return SQLITE_CANTOPEN;
  int rc = g_real->xOpen(g_real, name, ff->real, flags, out_flags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
  // file here lets Close release what it holds, and the null set above keeps a refused open from
  // being closed.
  if (ff->real->pMethods) ff->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int LastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

const std::string& FaultVfsName() {
  static const std::string name = [] {
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file; without the platform's share, the real file
    // placed at ff + 1 would run past the block.
    g_vfs.szOsFile = int(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "ks-fault";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = LastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // 0 keeps this VFS from becoming the default, so only connections that name it see faults.
    // SQLite keeps the pointer, so g_vfs must outlive them.
    sqlite3_vfs_register(&g_vfs, 0);
    return std::string(g_vfs.zName);
  }();
  return name;
}

// Replaces the whole set, so a fault not given again is switched off and the write count starts
// over.
void SetFaults(const Faults& f) { g_faults = f; }
void ClearFaults() { g_faults = Faults{}; }

}  // namespace ks::test

// Thin ownership layer over the SQLite C API for the preference store: handles that close
// themselves, one-shot statements, and the sorting of SQLite's result codes into the few
// kinds of failure the store reports. Depends on SQLite only.
#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>

namespace ks::prefs_sql {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStmt {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// What went wrong with a store, as the log and the caller see it.
enum class Failure {
  None,
  Corrupt,       // not a store of ours, or damaged: the file is moved aside
  InUse,         // another process holds the file
  ReadOnly,      // the file or its folder cannot be written
  DiskFull,
  Io,            // the device reported an error
  InvalidValue,  // the caller's value cannot be stored (NaN, oversized)
  Other,
};
const char* Describe(Failure f);
Failure Classify(int sqlite_code);

// An SQLite result code together with the connection's message for it.
struct Status {
  int code = SQLITE_OK;
  std::string message;
  bool ok() const { return code == SQLITE_OK; }
  static Status Of(sqlite3* db, int code);
};

Status Exec(sqlite3* db, const char* sql);
Status Prepare(sqlite3* db, const char* sql, Stmt& out, unsigned flags = 0);

// Runs a statement that yields a single text or integer cell (PRAGMAs mostly).
Status QueryText(sqlite3* db, const char* sql, std::string& out);
Status QueryInt(sqlite3* db, const char* sql, long long& out);

}  // namespace ks::prefs_sql

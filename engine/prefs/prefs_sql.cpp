/*
 * Wraps SQLite calls so that each returns a Status carrying the result code and a readable
 * message. Prepare hands back an owned statement, and the single-cell queries build on it through
 * QueryOne. Classify later reduces a code to the failure kind that decides how the store reacts,
 * for instance whether its file is moved aside.
 */
#include "engine/prefs/prefs_sql.h"

#include "engine/core/log.h"

namespace ks::prefs_sql {

const char* Describe(Failure f) {
  switch (f) {
    case Failure::None: return "no failure";
    case Failure::Corrupt: return "the store is damaged";
    case Failure::InUse: return "the store is in use by another process or connection";
    case Failure::ReadOnly: return "the store cannot be written";
    case Failure::DiskFull: return "the disk is full";
    case Failure::Io: return "the device reported an I/O error";
    case Failure::InvalidValue: return "the value cannot be stored";
    case Failure::Other: return "the database reported an error";
  }
  return "unknown failure";
}

Failure Classify(int code) {
  // The low byte is the primary code, so extended codes sort with their family: SQLITE_IOERR_FSYNC
  // is 1034, and 1034 & 0xff is 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return Failure::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Failure::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::InUse;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Failure::ReadOnly;
    case SQLITE_FULL: return Failure::DiskFull;
    case SQLITE_IOERR: return Failure::Io;
    case SQLITE_TOOBIG:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH: return Failure::InvalidValue;
    default: return Failure::Other;
  }
}

// Call this right after the failing operation, before another call on the same connection changes
// its last error.
Status Status::Of(sqlite3* db, int code) {
  Status s;
  s.code = code;
  if (code != SQLITE_OK) {
    // The connection's message only describes this code if it was the connection's last error
    // (a bind refused before any step leaves an older message behind).
    const char* msg = db && sqlite3_extended_errcode(db) == code ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    s.message = Cat(msg ? msg : "unknown error", " [", code, "]");
  }
  return s;
}

Status Exec(sqlite3* db, const char* sql) {
  return Status::Of(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Status Prepare(sqlite3* db, const char* sql, Stmt& out, unsigned flags) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, flags, &s, nullptr);
  // On a compile error s is null, so out ends up empty; a statement it held before is finalized
  // either way.
  out.reset(s);
  return Status::Of(db, rc);
}

namespace {
template <class Read> Status QueryOne(sqlite3* db, const char* sql, Read read) {
  Stmt s;
  Status st = Prepare(db, sql, s);
  if (!st.ok()) return st;
  int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) {
    // SQLITE_DONE would be classified as no failure, so a missing row gets an error code instead.
    if (rc == SQLITE_DONE) return {SQLITE_MISMATCH, Cat("'", sql, "' returned no row")};
    return Status::Of(db, rc);
  }
  // The row lives only until s is finalized on return, so read must copy what it needs. It is not
  // called on failure, which leaves the caller's output unchanged.
  read(s.get());
  return {};
}
}  // namespace

Status QueryText(sqlite3* db, const char* sql, std::string& out) {
  return QueryOne(db, sql, [&](sqlite3_stmt* s) {
    // The text is fetched before its length, because the fetch may convert the cell and change its
    // byte count. A NULL cell gives an empty string.
    const unsigned char* t = sqlite3_column_text(s, 0);
    out.assign(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(s, 0)));
  });
}

Status QueryInt(sqlite3* db, const char* sql, long long& out) {
  return QueryOne(db, sql, [&](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); });
}

}  // namespace ks::prefs_sql

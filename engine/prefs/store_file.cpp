#include "engine/prefs/store_file.h"

#include "engine/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

namespace ks::prefs_file {
namespace fs = std::filesystem;
using prefs_sql::Db;
using prefs_sql::Failure;
using prefs_sql::Status;
using prefs_sql::Stmt;

namespace {

// 'KSpf': tells our files from any other SQLite database.
constexpr long long kApplicationId = 0x4B537066;
constexpr long long kFormatVersion = 1;
// Compared verbatim with what SQLite keeps in sqlite_schema, so any other shape is refused.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL, sum INTEGER NOT NULL) "
    "WITHOUT ROWID";

Opened Fail(Failure f, std::string why) {
  Opened o;
  o.failure = f;
  o.why = std::move(why);
  return o;
}

Opened Fail(const Status& st, const char* during) {
  return Fail(prefs_sql::Classify(st.code), Cat(during, ": ", st.message));
}

// SQLite's URI form, so the read-only open can ask for immutable=1.
std::string FileUri(const fs::path& file) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  std::error_code ec;
  fs::path full = fs::absolute(file, ec);
  for (unsigned char c : (ec ? file : full).string()) {
    bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "?immutable=1";
}

// The PRAGMAs read page 1, so a file of another format fails here first.
Status Configure(sqlite3* db, bool writable) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (Status st = prefs_sql::Exec(db, "PRAGMA cell_size_check=ON"); !st.ok()) return st;
  if (!writable) return prefs_sql::Exec(db, "PRAGMA query_only=ON");
  // Exclusive locking before WAL keeps the WAL index in heap memory: no -shm file, and a
  // second process cannot open the store behind our in-memory copy.
  if (Status st = prefs_sql::Exec(db, "PRAGMA locking_mode=EXCLUSIVE"); !st.ok()) return st;
  std::string mode;
  if (Status st = prefs_sql::QueryText(db, "PRAGMA journal_mode=WAL", mode); !st.ok()) return st;
  if (mode != "wal") return {SQLITE_READONLY, Cat("journal mode is '", mode, "', not 'wal'")};
  // FULL: a commit has been synced to the device when sqlite3_step returns.
  if (Status st = prefs_sql::Exec(db, "PRAGMA synchronous=FULL"); !st.ok()) return st;
  return prefs_sql::Exec(db, "PRAGMA wal_autocheckpoint=128");
}

// Empty schema (a new or zero-length file) or exactly our one table.
Opened CheckShape(sqlite3* db, bool& empty) {
  long long app = 0, version = 0;
  if (Status st = prefs_sql::QueryInt(db, "PRAGMA application_id", app); !st.ok()) return Fail(st, "reading its header");
  if (Status st = prefs_sql::QueryInt(db, "PRAGMA user_version", version); !st.ok())
    return Fail(st, "reading its header");
  Stmt s;
  if (Status st = prefs_sql::Prepare(db, "SELECT type, name, sql FROM sqlite_schema", s); !st.ok())
    return Fail(st, "reading its schema");
  int objects = 0;
  bool ours = false;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    ++objects;
    auto col = [&](int i) {
      const unsigned char* t = sqlite3_column_text(s.get(), i);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    ours = col(0) == "table" && col(1) == "prefs" && col(2) == kCreateTable;
  }
  if (rc != SQLITE_DONE) return Fail(Status::Of(db, rc), "reading its schema");
  empty = objects == 0;
  if (app != 0 && app != kApplicationId) return Fail(Failure::Corrupt, Cat("it belongs to another program (application id ", app, ")"));
  if (empty) return {};
  if (app != kApplicationId || objects != 1 || !ours)
    return Fail(Failure::Corrupt, "its tables are not those of a preference store");
  if (version != kFormatVersion)
    return Fail(Failure::Corrupt, Cat("it has format version ", version, ", this build reads ", kFormatVersion));
  return {};
}

Opened QuickCheck(sqlite3* db) {
  Stmt s;
  if (Status st = prefs_sql::Prepare(db, "PRAGMA quick_check", s); !st.ok()) return Fail(st, "checking it");
  std::string first;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s.get(), 0);
    if (first.empty()) first = t ? reinterpret_cast<const char*>(t) : "?";
  }
  if (rc != SQLITE_DONE) return Fail(Status::Of(db, rc), "checking it");
  if (first != "ok") {
    for (char& c : first)
      if (c == '\n' || c == '\r') c = ' ';  // the log takes one line per event
    return Fail(Failure::Corrupt, Cat("integrity check: ", first));
  }
  return {};
}

std::string ColumnString(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return std::string(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(s, i)));
}

// Every row is validated as it enters memory: right storage class, int in 32-bit range,
// float exactly representable, checksum matching.
Opened LoadRows(sqlite3* db, PrefMap& out) {
  Stmt s;
  if (Status st = prefs_sql::Prepare(db, "SELECT key, value, sum FROM prefs", s); !st.ok()) return Fail(st, "reading it");
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    if (sqlite3_column_type(s.get(), 0) != SQLITE_TEXT || sqlite3_column_type(s.get(), 2) != SQLITE_INTEGER)
      return Fail(Failure::Corrupt, "a row has a key or checksum of the wrong type");
    std::string key = ColumnString(s.get(), 0);
    PrefValue v;
    switch (sqlite3_column_type(s.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 i = sqlite3_column_int64(s.get(), 1);
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
          return Fail(Failure::Corrupt, Cat("key '", key, "' holds ", i, ", outside the 32-bit range"));
        v = int(i);
        break;
      }
      case SQLITE_FLOAT: {
        double d = sqlite3_column_double(s.get(), 1);
        if (double(float(d)) != d && !std::isnan(d))
          return Fail(Failure::Corrupt, Cat("key '", key, "' holds ", d, ", not a 32-bit float"));
        v = float(d);
        break;
      }
      case SQLITE_TEXT: v = ColumnString(s.get(), 1); break;
      default: return Fail(Failure::Corrupt, Cat("key '", key, "' holds a value of an unknown type"));
    }
    if (sqlite3_column_int64(s.get(), 2) != RowChecksum(key, v))
      return Fail(Failure::Corrupt, Cat("key '", key, "' fails its checksum"));
    out.insert_or_assign(std::move(key), std::move(v));
  }
  if (rc != SQLITE_DONE) return Fail(Status::Of(db, rc), "reading it");
  return {};
}

Opened CreateSchema(sqlite3* db) {
  std::string sql = Cat("BEGIN IMMEDIATE; PRAGMA application_id=", kApplicationId, "; PRAGMA user_version=",
                        kFormatVersion, "; ", kCreateTable, "; COMMIT;");
  Status st = prefs_sql::Exec(db, sql.c_str());
  if (!st.ok()) {
    if (!sqlite3_get_autocommit(db)) prefs_sql::Exec(db, "ROLLBACK");
    return Fail(st, "creating it");
  }
  return {};
}

// Judges what can be judged from the raw header before SQLite opens the file for writing,
// because opening it would already change a foreign database (the switch to WAL rewrites its
// header) and would delete a -wal beside an empty file.
Opened CheckHeader(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return {};  // let SQLite report what is wrong with it
  if (size == 0) {
    if (fs::exists(file.string() + "-wal", ec))
      return Fail(Failure::Corrupt, "the file is empty but a write-ahead log lies beside it");
    return {};
  }
  unsigned char h[100] = {};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  ssize_t got = ::read(fd, h, sizeof h);
  ::close(fd);
  if (got < ssize_t(sizeof h)) return Fail(Failure::Corrupt, "the file is shorter than a database header");
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return Fail(Failure::Corrupt, "the file is not an SQLite database");
  long long app = (std::uint32_t(h[68]) << 24) | (std::uint32_t(h[69]) << 16) | (std::uint32_t(h[70]) << 8) | h[71];
  if (app != 0 && app != kApplicationId)
    return Fail(Failure::Corrupt, Cat("it belongs to another program (application id ", app, ")"));
  // Ours is in WAL format from its first write; its application id may still sit in the WAL.
  if (app == 0 && (h[18] != 2 || h[19] != 2))
    return Fail(Failure::Corrupt, "it is an SQLite database of another program");
  return {};
}

Opened Open(const fs::path& file, const std::string& vfs, bool writable) {
  if (writable) {
    if (Opened c = CheckHeader(file); !c.ok()) return c;
  }
  std::string name = writable ? file.string() : FileUri(file);
  int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, vfs.empty() ? nullptr : vfs.c_str());
  Db db(raw);
  if (rc != SQLITE_OK) return Fail(Status::Of(db.get(), rc), "opening it");
  // Until the file is known to be ours, closing must not fold a -wal into it or delete it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // SQLite quietly falls back to read-only when the file itself refuses writing.
  if (writable && sqlite3_db_readonly(db.get(), "main") == 1)
    return Fail(Failure::ReadOnly, "opening it: the file is read-only");
  if (Status st = Configure(db.get(), writable); !st.ok()) return Fail(st, "opening it");
  if (Opened c = QuickCheck(db.get()); !c.ok()) return c;
  bool empty = false;
  if (Opened c = CheckShape(db.get(), empty); !c.ok()) return c;
  Opened out;
  if (empty) {
    if (!writable) return out;
    if (Opened c = CreateSchema(db.get()); !c.ok()) return c;
    SyncDirectory(file.parent_path());
  } else if (Opened c = LoadRows(db.get(), out.values); !c.ok()) {
    return c;
  }
  if (writable) {
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.db = std::move(db);
  }
  return out;
}

}  // namespace

Opened OpenWritable(const fs::path& file, const std::string& vfs) { return Open(file, vfs, true); }

Opened ReadWithoutWriting(const fs::path& file, const std::string& vfs) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return Fail(Failure::ReadOnly, "the file does not exist and cannot be created");
  return Open(file, vfs, false);
}

bool MoveAside(const fs::path& file, fs::path& moved_to, std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::error_code ec;
  fs::path target = file.string() + ".corrupt-" + stamp;
  for (int n = 2; fs::exists(target, ec) || ec; ++n) {
    if (ec || n > 1000) {
      error = ec ? ec.message() : "no free name";
      return false;
    }
    target = file.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  // Side files first: a -wal left beside a fresh store would be replayed into it.
  for (const char* suffix : kSideSuffixes) {
    fs::path side = file.string() + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, target.string() + suffix, ec);
    if (ec) {
      error = Cat("moving '", side.string(), "': ", ec.message());
      return false;
    }
  }
  if (fs::exists(file, ec)) {
    fs::rename(file, target, ec);
    if (ec) {
      error = Cat("moving it: ", ec.message());
      return false;
    }
  }
  SyncDirectory(file.parent_path());
  moved_to = target;
  return true;
}

void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace ks::prefs_file

/*
 * Serves preference reads from a map in memory and sends changes through prepared SQLite
 * statements, touching the map only once the statement has succeeded. Connect fills the map and
 * the statements together; a null db_ means the store is not writable, though the map may still
 * hold values read from the file. Setters and deletes skip work that would change nothing, and
 * otherwise go to Write, which first tries to reconnect if there is no connection. Report thins
 * repeated failures in the log.
 */
#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/store_file.h"

#include <climits>
#include <cmath>
#include <exception>
#include <system_error>

namespace ks {
namespace fs = std::filesystem;
using prefs_sql::Failure;
using prefs_sql::Status;

Prefs::Prefs(fs::path file, PrefsOptions options) : file_(std::move(file)), options_(std::move(options)) {
  try {
    std::error_code ec;
    // An error here is ignored; the open that follows reports what is wrong with the path.
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    std::string why;
    Connect(true, why);
  } catch (const std::exception& e) {
    // Only allocation can throw here; the store stays empty rather than take the game down.
    upsert_.reset(), delete_one_.reset(), delete_all_.reset(), db_.reset();
    values_.clear();
    Log::Error("prefs: opening '", file_.string(), "' failed: ", e.what(), "; changes will not be saved");
  }
}

Prefs::~Prefs() {
  // Only the bound store unbinds itself, so destroying another Prefs leaves the current binding
  // alone.
  if (PlayerPrefs::Bound() == this) PlayerPrefs::Bind(nullptr);
  // Statements before the connection, so closing it checkpoints and drops the WAL.
  upsert_.reset(), delete_one_.reset(), delete_all_.reset();
  db_.reset();
}

// Tries a writable open first. A corrupt file is renamed and the open repeated once on the freed
// path; other failures leave the file where it is. During construction a failure may still end in
// a read-only load, while a retry from Write just returns the reason and leaves the logging to
// Report, except where a file was moved aside, which is logged in both cases.
Failure Prefs::Connect(bool constructing, std::string& why) {
  const std::string name = file_.string();
  prefs_file::Opened s = prefs_file::OpenWritable(file_, options_.vfs);
  if (s.failure == Failure::Corrupt) {
    fs::path aside;
    std::string move_error;
    if (!prefs_file::MoveAside(file_, aside, move_error)) {
      values_.clear();
      why = Cat(s.why, "; it could not be moved aside: ", move_error);
      // Later writes retry this; Report keeps their failures to one line.
      if (constructing)
        Log::Error("prefs: store '", name, "' is unusable (", why, "); running with an empty store that is not saved");
      return Failure::Corrupt;
    }
    prefs_file::Opened fresh = prefs_file::OpenWritable(file_, options_.vfs);
    if (!fresh.ok()) {
      values_.clear();
      Log::Error("prefs: store '", name, "' is unusable (", s.why, "); moved it to '", aside.string(),
                 "', but a new store could not be created (", fresh.why, "); changes will not be saved");
      why = fresh.why;
      return fresh.failure;
    }
    Log::Error("prefs: store '", name, "' is unusable (", s.why, "); moved it to '", aside.string(),
               "' and started an empty store");
    s = std::move(fresh);
  }
  if (s.ok()) {
    // Prepare compiles against db_, so the connection is handed over first and dropped again if a
    // statement fails. The loaded values are taken last, so the map is not filled from a store
    // that turned out unusable.
    db_ = std::move(s.db);
    if (!Prepare(why)) {
      upsert_.reset(), delete_one_.reset(), delete_all_.reset(), db_.reset();
      values_.clear();
      if (constructing) Log::Error("prefs: store '", name, "' cannot be used (", why, "); changes will not be saved");
      return Failure::Other;
    }
    values_ = std::move(s.values);
    return Failure::None;
  }
  why = s.why;
  // A failed retry returns before the map is cleared, so values loaded read-only earlier stay
  // readable.
  if (!constructing) return s.failure;
  // Not writable: keep what can be read, if anything, and say so once.
  values_.clear();
  std::string read_why;
  // The fallback opens the file as immutable, which bypasses locking, so it is not tried while
  // another process may be changing the file.
  if (s.failure != Failure::InUse) {
    prefs_file::Opened r = prefs_file::ReadWithoutWriting(file_, options_.vfs);
    read_why = Cat("; reading it without writing: ", r.why);
    if (r.ok()) {
      values_ = std::move(r.values);
      std::error_code ec;
      bool wal = fs::exists(name + "-wal", ec);
      Log::Warning("prefs: store '", name, "' cannot be written (", s.why, "); its values are readable",
                   wal ? " (without the latest changes, which wait in its write-ahead log)" : "", " but changes will not be saved");
      return s.failure;
    }
  }
  Log::Error("prefs: store '", name, "' cannot be opened (", prefs_sql::Describe(s.failure), ": ", s.why, read_why,
             "); running with an empty store that is not saved");
  return s.failure;
}

bool Prefs::Prepare(std::string& why) {
  // The entries hold references to the members, so the loop below fills upsert_, delete_one_ and
  // delete_all_ directly. They are reused for the life of the connection, hence the persistent
  // flag.
  struct {
    prefs_sql::Stmt& stmt;
    const char* sql;
  } all[] = {
      {upsert_, "INSERT OR REPLACE INTO prefs(key, value, sum) VALUES(?1, ?2, ?3)"},
      {delete_one_, "DELETE FROM prefs WHERE key = ?1"},
      {delete_all_, "DELETE FROM prefs"},
  };
  for (auto& s : all) {
    Status st = prefs_sql::Prepare(db_.get(), s.sql, s.stmt, SQLITE_PREPARE_PERSISTENT);
    if (!st.ok()) {
      why = st.message;
      return false;
    }
  }
  return true;
}

const PrefValue* Prefs::Find(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool Prefs::HasKey(const std::string& key) const { return Find(key) != nullptr; }

std::optional<PrefValue> Prefs::Get(const std::string& key) const {
  const PrefValue* v = Find(key);
  return v ? std::optional<PrefValue>(*v) : std::nullopt;
}

int Prefs::GetInt(const std::string& key, int def) const {
  const PrefValue* v = Find(key);
  // get_if gives null for another type, so nothing is converted: after SetFloat(key, 2.5f),
  // GetInt(key, 7) returns 7.
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
  const PrefValue* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  const PrefValue* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : def;
}

bool Prefs::SetInt(const std::string& key, int v) { return Set(key, v); }

bool Prefs::SetFloat(const std::string& key, float v) {
  // Refused before Write, so the key keeps its earlier value.
  if (std::isnan(v)) {
    Report(Failure::InvalidValue, Cat("'", key, "'"), "NaN is not a storable float");
    return false;
  }
  return Set(key, v);
}

bool Prefs::SetString(const std::string& key, const std::string& v) { return Set(key, v); }

bool Prefs::Set(const std::string& key, PrefValue v) {
  // The copy in memory is the committed state, so an equal value is already durable.
  if (db_) {
    // The shortcut needs a connection; without one, even an equal value goes to Write, which
    // retries the open.
    const PrefValue* old = Find(key);
    if (old && SameValue(*old, v)) return true;
  }
  return Write(Op::Set, key, &v);
}

bool Prefs::DeleteKey(const std::string& key) {
  // An absent key counts as deleted, so this succeeds without a write.
  if (db_ && !HasKey(key)) return true;
  return Write(Op::Delete, key, nullptr);
}

bool Prefs::DeleteAll() {
  if (db_ && values_.empty()) return true;
  return Write(Op::DeleteAll, "", nullptr);
}

namespace {
int BindText(sqlite3_stmt* s, int index, const std::string& text) {
  // SQLite takes the length as an int, so a longer text must be refused before the cast below.
  if (text.size() > size_t(INT_MAX)) return SQLITE_TOOBIG;
  // SQLITE_STATIC makes no copy: the text must stay alive and unchanged until Write clears the
  // bindings.
  return sqlite3_bind_text(s, index, text.data(), int(text.size()), SQLITE_STATIC);
}

int BindValue(sqlite3_stmt* s, int index, const PrefValue& v) {
  if (const int* i = std::get_if<int>(&v)) return sqlite3_bind_int(s, index, *i);
  // Widening to double is exact, so the loader's check that the number fits a float passes for
  // values written here.
  if (const float* f = std::get_if<float>(&v)) return sqlite3_bind_double(s, index, double(*f));
  return BindText(s, index, std::get<std::string>(v));
}
}  // namespace

// Runs one change as its own transaction. v must be non-null for Op::Set and is not read for the
// deletes.
bool Prefs::Write(Op op, const std::string& key, const PrefValue* v) {
  const std::string what = op == Op::DeleteAll ? std::string("the deletion of every key") : Cat("'", key, "'");
  if (!db_) {
    std::string why;
    Failure f = Connect(false, why);
    if (f != Failure::None) {
      Report(f, what, why);
      return false;
    }
    // Reconnecting reloaded the copy in memory; the write may now be a no-op.
    if (op == Op::Set && HasKey(key) && SameValue(*Find(key), *v)) return true;
  }
  sqlite3_stmt* s = op == Op::Set ? upsert_.get() : op == Op::Delete ? delete_one_.get() : delete_all_.get();
  int rc = SQLITE_OK;
  // Each step runs only if the one before succeeded, so a refused bind never reaches sqlite3_step,
  // and rc keeps the first error.
  if (op != Op::DeleteAll) rc = BindText(s, 1, key);
  if (rc == SQLITE_OK && op == Op::Set) rc = BindValue(s, 2, *v);
  if (rc == SQLITE_OK && op == Op::Set) rc = sqlite3_bind_int64(s, 3, RowChecksum(key, *v));
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  // The status is captured before the reset and any rollback, since later calls can replace the
  // connection's message.
  Status st = Status::Of(db_.get(), rc == SQLITE_DONE ? SQLITE_OK : rc);
  // The statement is reset on failure too, as it must be before it can be bound again; clearing
  // then drops pointers into the caller's strings.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (!st.ok()) {
    // A failed autocommit statement normally rolls itself back; make sure of it.
    if (!sqlite3_get_autocommit(db_.get())) prefs_sql::Exec(db_.get(), "ROLLBACK");
    // The connection is kept on purpose. Its WAL index leaves out the failed commit and the
    // next good commit overwrites its frames; reopening instead would replay a commit whose
    // sync failed and bring back a value the caller was told had not been saved.
    Report(prefs_sql::Classify(st.code), what, st.message);
    return false;
  }
  // A good write rearms the log, so the next failure of any kind is reported again.
  reported_ = 0;
  if (op == Op::Set)
    values_.insert_or_assign(key, *v);
  else if (op == Op::Delete)
    values_.erase(key);
  else
    values_.clear();
  return true;
}

void Prefs::Report(Failure kind, const std::string& what, const std::string& detail) {
  // One bit per kind: DiskFull has value 4, so its bit is 16, and a later DiskFull is silent until
  // a write succeeds.
  std::uint32_t bit = 1u << unsigned(kind);
  if (reported_ & bit) return;
  reported_ |= bit;
  Log::Error("prefs: could not save ", what, " to '", file_.string(), "': ", prefs_sql::Describe(kind), " (", detail,
             "); the store keeps its last saved state");
}

}  // namespace ks

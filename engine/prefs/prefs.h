// The preference store: int, float and string values under case-sensitive keys, kept in one
// SQLite database file.
//
// Every set is durable when it returns true (WAL, synchronous=FULL); reads come from an
// in-memory copy of the committed rows, updated only after a commit succeeds. A damaged or
// foreign file is moved aside to "<file>.corrupt-<time>" and replaced by an empty store; a
// full disk or a read-only folder makes writes return false with one log line per kind of
// failure, while the copy in memory and the file keep the last committed state.
//
// Depends on engine/core (log) and SQLite. Never throws, never deletes a store file, never
// splices a key or value into SQL text. Single-threaded: one game thread, one process owns
// the file (a second process opening it gets an empty, unwritable store).
#pragma once
#include <optional>
#include "engine/prefs/pref_value.h"
#include "engine/prefs/prefs_sql.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ks {

struct PrefsOptions {
  // A registered SQLite VFS to open the file through; empty means the platform's own.
  // Tests use a wrapper that injects I/O faults.
  std::string vfs;
};

class Prefs {
public:
  // Opens or creates the store (and its folder). Never throws: whatever is wrong with the
  // file is logged once and the store goes on, empty or read-only if it must.
  explicit Prefs(std::filesystem::path file, PrefsOptions options = {});
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  bool HasKey(const std::string& key) const;
  // The stored value with its type, if any (tools and the scenario harness).
  std::optional<PrefValue> Get(const std::string& key) const;
  // A key holding another type reads as the default.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  // True once the value is durable on disk; false (logged) when it could not be saved.
  bool SetInt(const std::string& key, int v);
  // NaN is refused: SQLite cannot keep it.
  bool SetFloat(const std::string& key, float v);
  bool SetString(const std::string& key, const std::string& v);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();

  const std::filesystem::path& file() const { return file_; }
  // False while writes cannot reach the file (read-only, in use, unopenable); each write
  // then retries opening it.
  bool writable() const { return db_ != nullptr; }

private:
  enum class Op { Set, Delete, DeleteAll };
  const PrefValue* Find(const std::string& key) const;
  bool Set(const std::string& key, PrefValue v);
  bool Write(Op op, const std::string& key, const PrefValue* v);
  // Opens the file for writing, dealing with a damaged one; at construction it falls back to
  // reading only. Returns the reason when the store is not writable afterwards.
  prefs_sql::Failure Connect(bool constructing, std::string& why);
  bool Prepare(std::string& why);
  void Report(prefs_sql::Failure kind, const std::string& what, const std::string& detail);

  std::filesystem::path file_;
  PrefsOptions options_;
  PrefMap values_;
  std::uint32_t reported_ = 0;  // failure kinds already logged since the last good write
  prefs_sql::Db db_;
  prefs_sql::Stmt upsert_, delete_one_, delete_all_;
};

}  // namespace ks

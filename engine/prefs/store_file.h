// The preference store's database file: opening it, proving it is ours and intact, loading
// its rows, creating it, and moving a damaged one aside. Decides nothing about what to do
// on failure (Prefs does) and logs nothing. Never deletes a file.
#pragma once
#include "engine/prefs/pref_value.h"
#include "engine/prefs/prefs_sql.h"

#include <filesystem>
#include <string>

namespace ks::prefs_file {

struct Opened {
  prefs_sql::Db db;  // set only when the store is open for writing
  PrefMap values;    // the committed rows
  prefs_sql::Failure failure = prefs_sql::Failure::None;
  std::string why;  // for the log when failure is set
  bool ok() const { return failure == prefs_sql::Failure::None; }
};

// Opens (creating if missing) for reading and writing, checks and loads. A file that is not
// an intact store of ours comes back as Failure::Corrupt, untouched.
Opened OpenWritable(const std::filesystem::path& file, const std::string& vfs);

// Reads the file without writing to it or beside it (its folder may be read-only); the
// connection is closed again. Changes still waiting in a write-ahead log are not seen.
Opened ReadWithoutWriting(const std::filesystem::path& file, const std::string& vfs);

// Renames the file and any side files (-wal, -journal, -shm) to "<file>.corrupt-<UTC time>"
// (plus a counter if taken). On failure nothing the caller needs is lost: whatever was not
// moved stays where it was.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& moved_to, std::string& error);

// Makes a rename or a new file in `dir` survive power loss, not only a killed process.
void SyncDirectory(const std::filesystem::path& dir);

// The side files SQLite may keep beside a database.
inline constexpr const char* kSideSuffixes[] = {"-wal", "-journal", "-shm"};

}  // namespace ks::prefs_file

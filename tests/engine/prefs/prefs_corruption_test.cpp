// Damaged and foreign store files: each opens as a fresh store with one log line, and the
// original bytes are kept beside it under a new name.
#include "engine/prefs/prefs.h"
#include "prefs_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

namespace ks {
namespace {
namespace fs = std::filesystem;
using test::LogCapture;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The offsets below count in pages of this size; with another page size in the store, the damage
// would land elsewhere than the case names say.
constexpr int kPage = 4096;

// A healthy store of a few pages, closed so that everything is in the main file.
void MakeStore(const fs::path& file) {
  Prefs p(file);
  // Key and value take 42 bytes a row, so 300 rows fill more than three pages and leave something
  // to cut or flip past the first.
  for (int i = 0; i < 300; ++i) {
    char key[32], value[64];
    std::snprintf(key, sizeof key, "key-%04d", i);
    std::snprintf(value, sizeof value, "value-%04d-padding-padding-padding", i);
    ASSERT_TRUE(p.SetString(key, value));
  }
  ASSERT_TRUE(p.SetInt("TotalCash", 1234));
}

// Edits the file through plain SQLite, bypassing Prefs, so the result is a sound database that
// only the store's own checks can reject.
void Sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

void Truncate(const fs::path& f, std::uintmax_t size) { fs::resize_file(f, size); }
// Toggles one bit, 0 being the lowest: Flip(f, 3, 2) turns the 'i' of the "SQLite format 3" header
// into 'm'.
void Flip(const fs::path& f, size_t offset, int bit) {
  std::string b = ReadBytes(f);
  ASSERT_LT(offset, b.size());
  b[offset] = char(b[offset] ^ (1 << bit));
  WriteBytes(f, b);
}
size_t Find(const fs::path& f, const std::string& needle) {
  size_t at = ReadBytes(f).find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  return at;
}
// The fixed seed gives the same bytes on each run and call, so a failure can be repeated.
std::string RandomBytes(size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

struct Case {
  const char* name;
  std::function<void(const fs::path&)> damage;
  bool moved = true;  // false: the file is fine as it is (read as an empty store)
  bool with_wal = false;  // leave a stray -wal beside the damaged file
};

// Without this, GoogleTest would print a failing case as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StoreFileDamage : public ::testing::TestWithParam<Case> {};

TEST_P(StoreFileDamage, OpensFreshAndKeepsTheOriginalAside) {
  const Case& c = GetParam();
  TempDir dir;
  fs::path file = dir / "prefs.db";
  c.damage(file);
  if (c.with_wal) WriteBytes(file.string() + "-wal", RandomBytes(5000));
  // Read before Prefs opens the file, since opening may move it and put a fresh store in its
  // place.
  const std::string before = fs::exists(file) ? ReadBytes(file) : "";
  const std::string wal_before = c.with_wal ? ReadBytes(file.string() + "-wal") : "";

  LogCapture log;
  {
    Prefs p(file);
    auto lines = log.Take();
    EXPECT_TRUE(p.writable());
    // Both keys are in every store MakeStore builds, so finding either would mean damaged content
    // was read.
    EXPECT_FALSE(p.HasKey("TotalCash"));
    EXPECT_FALSE(p.HasKey("key-0150"));
    auto moved = test::MovedAside(file);
    if (c.moved) {
      ASSERT_EQ(lines.size(), 1u) << LogCapture::Joined(lines);
      EXPECT_EQ(lines[0].level, LogLevel::Error);
      EXPECT_NE(lines[0].text.find(file.string()), std::string::npos) << lines[0].text;
      ASSERT_EQ(moved.size(), 1u);
      // Compared inside EXPECT_TRUE so that a failure doesn't dump whole binary files.
      EXPECT_TRUE(ReadBytes(moved[0]) == before) << "moved file lost its bytes";
      if (c.with_wal) {
        EXPECT_TRUE(ReadBytes(moved[0].string() + "-wal") == wal_before);
        // The fresh store may have a -wal of its own; only the stray one's bytes under this name
        // are a failure.
        EXPECT_FALSE(fs::exists(file.string() + "-wal") && ReadBytes(file.string() + "-wal") == wal_before);
      }
    } else {
      EXPECT_TRUE(lines.empty()) << LogCapture::Joined(lines);
      EXPECT_TRUE(moved.empty());
    }
    ASSERT_TRUE(p.SetInt("TotalCash", 5));
  }
  // The first Prefs has closed, so this one reads from disk: the 5 must be there, with no new log
  // line and no second file moved aside.
  LogCapture again;
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCash"), 5);
  EXPECT_TRUE(again.Take().empty());
  EXPECT_EQ(test::MovedAside(file).size(), c.moved ? 1u : 0u);
}

// Several cases stay readable to SQLite and so test the store's own checks. Bit 5 turns the W of
// WITHOUT ROWID into w, which is the same SQL but not the same text; bit 0 turns value-0150 into
// value-0140 and key-0150 into key-0151. The page-size flip turns 4096 (0x1000) into 0x1100, which
// is no power of two. 4294967296 is 2^32, one past the largest unsigned 32-bit number.
const Case kCases[] = {
    {"ZeroLength", [](const fs::path& f) { WriteBytes(f, ""); }, false},
    // SQLite itself would delete a -wal found beside an empty file.
    {"ZeroLengthWithStrayWal", [](const fs::path& f) { WriteBytes(f, ""); }, true, true},
    {"TruncatedInsideHeader", [](const fs::path& f) { MakeStore(f); Truncate(f, 60); }},
    {"TruncatedToFirstPage", [](const fs::path& f) { MakeStore(f); Truncate(f, kPage); }},
    {"TruncatedInsideSecondPage", [](const fs::path& f) { MakeStore(f); Truncate(f, kPage + 1500); }},
    {"TruncatedByLastPage", [](const fs::path& f) { MakeStore(f); Truncate(f, fs::file_size(f) - kPage); }},
    {"TruncatedBySomeBytes", [](const fs::path& f) { MakeStore(f); Truncate(f, fs::file_size(f) - 700); }},
    {"FlippedMagic", [](const fs::path& f) { MakeStore(f); Flip(f, 3, 2); }},
    {"FlippedPageSize", [](const fs::path& f) { MakeStore(f); Flip(f, 16, 0); }},
    {"FlippedPageType", [](const fs::path& f) { MakeStore(f); Flip(f, kPage, 1); }},
    {"FlippedCellCount", [](const fs::path& f) { MakeStore(f); Flip(f, kPage + 4, 3); }},
    {"FlippedSchemaText", [](const fs::path& f) { MakeStore(f); Flip(f, Find(f, "WITHOUT ROWID"), 5); }},
    {"FlippedStoredValue", [](const fs::path& f) { MakeStore(f); Flip(f, Find(f, "value-0150") + 8, 0); }},
    {"FlippedStoredKey", [](const fs::path& f) { MakeStore(f); Flip(f, Find(f, "key-0150") + 7, 0); }},
    {"RandomBytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(3 * kPage)); }},
    {"RandomBytesWithStrayWal", [](const fs::path& f) { WriteBytes(f, RandomBytes(3 * kPage)); }, true, true},
    {"TextFile", [](const fs::path& f) { WriteBytes(f, "TotalCash=200\nTotalXP=100\n"); }},
    {"ForeignSchema",
     [](const fs::path& f) { Sql(f, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);"); }},
    {"OurTableNameOtherShape",
     [](const fs::path& f) { Sql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('TotalCash', 9);"); }},
    {"OurFileWithAnExtraTable", [](const fs::path& f) { MakeStore(f); Sql(f, "CREATE TABLE extra(x);"); }},
    {"OurFileFromAnotherProgram", [](const fs::path& f) { MakeStore(f); Sql(f, "PRAGMA application_id=12345;"); }},
    {"OurFileOfALaterFormat", [](const fs::path& f) { MakeStore(f); Sql(f, "PRAGMA user_version=2;"); }},
    {"RowOfAnUnknownType",
     [](const fs::path& f) { MakeStore(f); Sql(f, "UPDATE prefs SET value = x'00ff' WHERE key = 'TotalCash';"); }},
    {"IntOutsideThirtyTwoBits",
     [](const fs::path& f) { MakeStore(f); Sql(f, "UPDATE prefs SET value = 4294967296 WHERE key = 'TotalCash';"); }},
    {"ValueEditedBehindOurBack",
     [](const fs::path& f) { MakeStore(f); Sql(f, "UPDATE prefs SET value = 999999 WHERE key = 'TotalCash';"); }},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StoreFileDamage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The control for the cases above: if an undamaged store from MakeStore were itself rejected, the
// cases built on it would pass whatever was done to the file.
TEST(StoreFileDamage, HealthyStoreIsNotMistakenForDamage) {
  TempDir dir;
  fs::path file = dir / "prefs.db";
  MakeStore(file);
  LogCapture log;
  Prefs p(file);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(p.GetInt("TotalCash"), 1234);
  EXPECT_EQ(p.GetString("key-0299"), "value-0299-padding-padding-padding");
  EXPECT_TRUE(test::MovedAside(file).empty());
}

// The two openings follow each other at once, so names built from the time alone could collide.
TEST(StoreFileDamage, SecondDamageOnTheSameSecondGetsItsOwnName) {
  TempDir dir;
  fs::path file = dir / "prefs.db";
  LogCapture log;
  WriteBytes(file, "first");
  { Prefs p(file); }
  WriteBytes(file, "second");
  { Prefs p(file); }
  auto moved = test::MovedAside(file);
  ASSERT_EQ(moved.size(), 2u);
  // Different bytes show that the second move didn't overwrite the first file.
  EXPECT_NE(ReadBytes(moved[0]), ReadBytes(moved[1]));
}

}  // namespace
}  // namespace ks

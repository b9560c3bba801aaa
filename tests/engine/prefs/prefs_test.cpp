// Typed values, defaults, keys, deletion, reopening and the static facade.
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"
#include "prefs_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>

namespace ks {
namespace {
using test::LogCapture;
using test::TempDir;

// Member order matters: file is built from dir and prefs from file. Destruction runs the other
// way, so the store is closed before its folder is deleted.
class PrefsTest : public ::testing::Test {
protected:
  TempDir dir;
  std::filesystem::path file = dir / "prefs.db";
  std::optional<Prefs> prefs{std::in_place, file};
  // Closes the old store before opening the new one, because a store opened while another still
  // holds the file is not writable. Afterwards reads come from what was saved.
  void Reopen() {
    prefs.reset();
    prefs.emplace(file);
  }
};

TEST_F(PrefsTest, AbsentKeysReadAsTheCallersDefault) {
  EXPECT_FALSE(prefs->HasKey("TotalCash"));
  EXPECT_EQ(prefs->GetInt("TotalCash"), 0);
  EXPECT_EQ(prefs->GetInt("TotalCash", 7), 7);
  EXPECT_EQ(prefs->GetFloat("Fuel", 2.5f), 2.5f);
  EXPECT_EQ(prefs->GetString("Name", "x"), "x");
  EXPECT_EQ(prefs->GetString("Name"), "");
}

TEST_F(PrefsTest, EachKeyKeepsItsTypeAndOtherTypesReadAsDefault) {
  ASSERT_TRUE(prefs->SetInt("i", 5));
  ASSERT_TRUE(prefs->SetFloat("f", 1.25f));
  ASSERT_TRUE(prefs->SetString("s", "5"));
  // The Reopen at the end of the first pass makes the second pass repeat the same checks on values
  // loaded from the file. No conversion takes place: the text "5" still gives -1 when read as an
  // int.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
    EXPECT_EQ(prefs->GetInt("i", -1), 5);
    EXPECT_EQ(prefs->GetFloat("i", -1), -1);
    EXPECT_EQ(prefs->GetString("i", "d"), "d");
    EXPECT_EQ(prefs->GetFloat("f", -1), 1.25f);
    EXPECT_EQ(prefs->GetInt("f", -1), -1);
    EXPECT_EQ(prefs->GetString("s", "d"), "5");
    EXPECT_EQ(prefs->GetInt("s", -1), -1);
    Reopen();
  }
  // A new type replaces the old one under the same key.
  ASSERT_TRUE(prefs->SetString("i", "now text"));
  Reopen();
  EXPECT_EQ(prefs->GetInt("i", -1), -1);
  EXPECT_EQ(prefs->GetString("i"), "now text");
}

TEST_F(PrefsTest, KeysDifferingOnlyByCaseAreIndependent) {
  ASSERT_TRUE(prefs->SetFloat("Fuel", 42.5f));
  ASSERT_TRUE(prefs->SetInt("fuel", 3));
  ASSERT_TRUE(prefs->SetInt("FUEL", 4));
  Reopen();
  EXPECT_EQ(prefs->GetFloat("Fuel"), 42.5f);
  EXPECT_EQ(prefs->GetInt("fuel"), 3);
  EXPECT_EQ(prefs->GetInt("FUEL"), 4);
  ASSERT_TRUE(prefs->DeleteKey("fuel"));
  EXPECT_FALSE(prefs->HasKey("fuel"));
  EXPECT_TRUE(prefs->HasKey("Fuel"));
  EXPECT_TRUE(prefs->HasKey("FUEL"));
}

TEST_F(PrefsTest, ValuesRoundTripExactlyThroughTheFile) {
  // Edge values: negative zero, the largest finite float, the smallest normal one, the smallest
  // denormal and both infinities. A trip through short decimal text or a flush to zero would
  // change some of them.
  const float floats[] = {0.1f, -0.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The explicit length 10 counts 3 letters, the zero byte and 6 more letters. Without it the
  // string would end at "nul" and embedded zeros would go untested.
  const std::string strings[] = {"", "Capitán", "متدرب", "实习生 🚌", std::string("nul\0inside", 10),
                                 std::string(100000, 'x'), "'); DROP TABLE prefs; --"};
  for (size_t i = 0; i < std::size(floats); ++i) ASSERT_TRUE(prefs->SetFloat("f" + std::to_string(i), floats[i]));
  for (size_t i = 0; i < std::size(ints); ++i) ASSERT_TRUE(prefs->SetInt("i" + std::to_string(i), ints[i]));
  for (size_t i = 0; i < std::size(strings); ++i) {
    ASSERT_TRUE(prefs->SetString("s" + std::to_string(i), strings[i]));
    // This makes the empty string, the one with a zero byte and the 100000-character one serve as
    // keys too. None of them equals a generated key such as "s0".
    ASSERT_TRUE(prefs->SetInt(strings[i], int(i)));  // the same texts as keys
  }
  Reopen();
  for (size_t i = 0; i < std::size(floats); ++i) {
    // The default 99 is not among the stored values, so a lost key cannot pass for a good read.
    float got = prefs->GetFloat("f" + std::to_string(i), 99);
    EXPECT_EQ(got, floats[i]) << i;
    // Needed because -0.0f == 0.0f is true, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
  }
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(prefs->GetInt("i" + std::to_string(i), 99), ints[i]);
  for (size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(prefs->GetString("s" + std::to_string(i), "?"), strings[i]) << i;
    EXPECT_EQ(prefs->GetInt(strings[i], -1), int(i)) << i;
  }
}

TEST_F(PrefsTest, NaNIsRefusedAndTheOldValueKept) {
  LogCapture log;
  ASSERT_TRUE(prefs->SetFloat("Fuel", 3));
  EXPECT_FALSE(prefs->SetFloat("Fuel", std::nanf("")));
  EXPECT_FALSE(prefs->SetFloat("Fuel", std::nanf("")));
  // Two refusals give one line, and the valid write before them gives none.
  EXPECT_EQ(log.Take().size(), 1u);
  Reopen();
  EXPECT_EQ(prefs->GetFloat("Fuel"), 3);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllLastAcrossReopen) {
  for (const char* k : {"CurrentStage", "TotalCash", "TotalXP"}) ASSERT_TRUE(prefs->SetInt(k, 1));
  ASSERT_TRUE(prefs->DeleteKey("TotalCash"));
  EXPECT_TRUE(prefs->DeleteKey("TotalCash"));  // already gone is not a failure
  // Reopening after each kind of deletion shows that the rows are gone from the file and not just
  // from memory.
  Reopen();
  EXPECT_FALSE(prefs->HasKey("TotalCash"));
  EXPECT_TRUE(prefs->HasKey("TotalXP"));
  ASSERT_TRUE(prefs->DeleteAll());
  EXPECT_FALSE(prefs->HasKey("TotalXP"));
  Reopen();
  EXPECT_FALSE(prefs->HasKey("CurrentStage"));
  EXPECT_FALSE(prefs->HasKey("TotalXP"));
  ASSERT_TRUE(prefs->SetInt("TotalCash", 200));  // a wiped store is still usable
  Reopen();
  EXPECT_EQ(prefs->GetInt("TotalCash"), 200);
}

TEST_F(PrefsTest, MissingParentFoldersAreCreated) {
  auto deep = dir / "a" / "b" / "prefs.db";
  {
    Prefs p(deep);
    EXPECT_EQ(p.file(), deep);
    ASSERT_TRUE(p.SetInt("x", 1));
  }
  Prefs again(deep);
  EXPECT_EQ(again.GetInt("x"), 1);
}

TEST_F(PrefsTest, ClosedStoreLeavesNoSideFiles) {
  ASSERT_TRUE(prefs->SetInt("x", 1));
  // In WAL mode SQLite removes both side files when the last connection closes cleanly, so the
  // checks must come after this reset.
  prefs.reset();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"));
}

TEST_F(PrefsTest, ASecondOpenerGetsAnUnwritableStoreAndTheOwnerIsUndisturbed) {
  ASSERT_TRUE(prefs->SetInt("TotalCash", 10));
  LogCapture log;
  {
    Prefs second(file);
    EXPECT_FALSE(second.writable());
    EXPECT_FALSE(second.SetInt("TotalCash", 99));
    EXPECT_EQ(log.Take().size(), 2u);  // one for the open, one for the write
  }
  // A store held by another opener must not be mistaken for a damaged one, which would be moved
  // away under its owner.
  EXPECT_TRUE(test::MovedAside(file).empty());
  ASSERT_TRUE(prefs->SetInt("TotalCash", 11));
  // The result has to be 11: the owner's later write counts and the refused 99 left no trace.
  Reopen();
  EXPECT_EQ(prefs->GetInt("TotalCash"), 11);
}

TEST_F(PrefsTest, FacadeForwardsToTheBoundStoreAndUnbindsWhenItCloses) {
  // The facade works on this very object, so values set through it are visible in prefs and the
  // other way round.
  PlayerPrefs::Bind(&*prefs);
  ASSERT_TRUE(PlayerPrefs::SetInt("TotalCash", 200));
  ASSERT_TRUE(PlayerPrefs::SetFloat("Fuel", 0.5f));
  ASSERT_TRUE(PlayerPrefs::SetString("Name", "bus"));
  EXPECT_EQ(prefs->GetInt("TotalCash"), 200);
  EXPECT_EQ(PlayerPrefs::GetFloat("Fuel"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("Name"), "bus");
  EXPECT_TRUE(PlayerPrefs::DeleteKey("Name"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Name"));
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_FALSE(prefs->HasKey("TotalCash"));
  // Nobody calls Bind(nullptr) here: destroying the store must itself clear the binding, or the
  // facade would keep a dangling pointer.
  prefs.reset();
  EXPECT_EQ(PlayerPrefs::Bound(), nullptr);
}

TEST(PlayerPrefsUnbound, ActsAsAnEmptyUnwritableStoreAndLogsOnce) {
  // Drops a binding that an earlier test in the same process may have left.
  PlayerPrefs::Bind(nullptr);
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::SetInt("TotalCash", 5));
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash", 3), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("TotalCash"));
  EXPECT_EQ(PlayerPrefs::GetString("Name", "d"), "d");
  EXPECT_FALSE(PlayerPrefs::DeleteAll());
  auto lines = log.Take();
  // Five unbound calls, two of them refused writes, add up to one line. It names TotalCash, the
  // key of the first call.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("TotalCash"), std::string::npos);
}

}  // namespace
}  // namespace ks

/*
 * Checks the saved-progress calls of MyData against the preference store beneath them. Most tests
 * write through one side and read through the other, so they pin the key names and value types as
 * well as the numbers. The fixture holds temporary preferences, and the test framework builds a
 * new fixture for each test. The daily countdown is driven twice, first with day numbers passed in
 * directly and then by a component starting on the engine's device clock.
 */
#include "game/progress/my_data.h"

#include <gtest/gtest.h>

#include "engine/prefs/player_prefs.h"
#include "tests/game/support/temp_prefs.h"

namespace ks {
namespace {

class MyDataTest : public ::testing::Test {
protected:
  test::TempPrefs prefs_{"mydata"};
};

// The two counters start at different values, 2 and 1, so a read of the wrong key shows. Passing
// either flag to the getter reads the flying counter, while the setter does pick its key by the
// flag.
TEST_F(MyDataTest, MaxStageCompleteReadsTheFlyingCounterWhateverTheFlag) {
  PlayerPrefs::SetInt("CurrentMaximumStage", 2);
  PlayerPrefs::SetInt("CurrentMaximumStageFlying", 1);
  EXPECT_EQ(MyData::MaxStageComplete(), 2);
  EXPECT_EQ(MyData::MaxStageComplete(false), 1);
  EXPECT_EQ(MyData::MaxStageComplete(true), 1);

  MyData::MaxStageComplete(3, true);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMaximumStageFlying"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMaximumStage"), 2);
  MyData::MaxStageComplete(3, false);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMaximumStage"), 3);
  MyData::MaxStageComplete(4);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMaximumStage"), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentMaximumStageFlying"), 3);
}

// Stage 0 uses the bare key and other stages append their number, so "CurrentLevel0" must never
// appear. A stage with nothing saved, such as 7, reads as level 0.
TEST_F(MyDataTest, LevelKeysPerStageAreIndependent) {
  MyData::SetCurrentLevel(0, 3);
  MyData::SetCurrentLevel(4, 2);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel4"), 2);
  EXPECT_EQ(MyData::GetCurrentLevel(0), 3);
  EXPECT_EQ(MyData::GetCurrentLevel(4), 2);
  EXPECT_EQ(MyData::GetCurrentLevel(7), 0);
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel0"));
}

// The keys differ only in the case of the first letter, one holding a float and the other an int;
// writing 7 must leave 42.5 alone.
TEST_F(MyDataTest, SavedFuelAndMyDataFuelAreDifferentKeys) {
  PlayerPrefs::SetFloat("Fuel", 42.5f);
  MyData::Fuel(7);
  EXPECT_FLOAT_EQ(MyData::GetFuel(), 42.5f);
  EXPECT_EQ(MyData::Fuel(), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("fuel"), 7);
}

TEST_F(MyDataTest, DesignOwnershipKeysUseThePlainNumber) {
  EXPECT_FALSE(MyData::GetBusDeignBuyStatus(0));
  MyData::SetBusDeignBuyStatus(0);
  MyData::SetBusDeignBuyStatus(12);
  EXPECT_TRUE(MyData::GetBusDeignBuyStatus(0));
  EXPECT_EQ(PlayerPrefs::GetInt("PremiumBusDesign0"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PremiumBusDesign12"), 1);
  EXPECT_FALSE(MyData::GetBusDeignBuyStatus(1));
}

TEST_F(MyDataTest, BusStateRoundTripsAndEachSavedPositionIsANewObject) {
  Engine engine;
  Object* bus = engine.CreateObject("PlayerBus");
  bus->SetPosition({10, 1.5f, -20});
  bus->SetEulerAngles({0, 270, 5});
  MyData::DataToSave(63.25f, 80, *bus, true);
  EXPECT_FLOAT_EQ(MyData::GetFuel(), 63.25f);
  EXPECT_EQ(MyData::GetHealth(), 80);
  EXPECT_TRUE(MyData::GetFlyMode());
  // The key suffixes count axes from 1, so "pos3" is z and "rot2" is the turn about y.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("pos3"), -20);
  EXPECT_NEAR(PlayerPrefs::GetFloat("rot2"), 270, 1e-3);

  // Both calls must give the full saved pose in separate objects, so that moving one leaves the
  // other where it was.
  Transform* a = MyData::GetSavedPosition();
  Transform* b = MyData::GetSavedPosition();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  for (Transform* t : {a, b}) {
    EXPECT_NEAR(glm::distance(t->position(), Vec3(10, 1.5f, -20)), 0, 1e-4);
    EXPECT_NEAR(t->eulerAngles().y, 270, 1e-3);
    EXPECT_NEAR(t->eulerAngles().z, 5, 1e-3);
  }
  // Saving false has to overwrite the true stored above, not just skip the key.
  MyData::DataToSave(0, 0, *bus, false);
  EXPECT_FALSE(MyData::GetFlyMode());
}

TEST_F(MyDataTest, DailyCountdown) {
  struct Step {
    int today;
    int daysRemaining;
  };
  struct Case {
    const char* name;
    int lastSaved;  // 0: never started
    int startDays;
    std::vector<Step> steps;
  };
  // In the first case day 40 starts the count at 3, a repeat of day 40 changes nothing, 41 and 42
  // take it to 2 and 1, and the jump to 45 starts again at 3. Day 1 follows either 365 or 366, so
  // 2 becomes 1; after 364 it is a gap and gives 3.
  const Case cases[] = {
      {"first start, same day, consecutive days, a gap", 0, 0, {{40, 3}, {40, 3}, {41, 2}, {42, 1}, {45, 3}}},
      {"new year after day 365", 365, 2, {{1, 1}}},
      {"new year after day 366", 366, 2, {{1, 1}}},
      {"not consecutive across the year", 364, 2, {{1, 3}}},
      {"no lower bound", 10, 0, {{11, -1}, {12, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so the keys of the case before have to go. With lastSaved 0 both
    // keys then stay absent, which is the never-started state.
    PlayerPrefs::DeleteAll();
    if (c.lastSaved) {
      PlayerPrefs::SetInt("LastSavedDays", c.lastSaved);
      PlayerPrefs::SetInt("DaysRemaining", c.startDays);
    }
    for (const Step& s : c.steps) {
      MyData::RunDailyCountdown(s.today);
      EXPECT_EQ(MyData::NumOfDaysLeft(), s.daysRemaining) << "on day " << s.today;
      EXPECT_EQ(PlayerPrefs::GetInt("LastSavedDays"), s.today);
    }
  }
}

TEST_F(MyDataTest, CountdownRunsWhenTheComponentStartsOnTheDeviceClock) {
  Engine engine;
  DateTime t;
  // January's 31 days plus 9 make day 40. Half a minute before midnight leaves the 40 s of frames
  // below ending ten seconds into day 41.
  ASSERT_TRUE(DateTime::Parse("2026-02-09 23:59:30", t));  // day 40
  engine.device().SetClock(t);
  engine.CreateObject("GameData")->AddComponent<MyData>();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(PlayerPrefs::GetInt("LastSavedDays"), 40);
  EXPECT_EQ(MyData::NumOfDaysLeft(), 3);

  // Forty seconds later the clock has crossed midnight: the next start counts day 41.
  for (int i = 0; i < 60 * 40; ++i) engine.Frame(1.0 / 60);
  engine.CreateObject("GameData2")->AddComponent<MyData>();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(PlayerPrefs::GetInt("LastSavedDays"), 41);
  EXPECT_EQ(MyData::NumOfDaysLeft(), 2);
}

TEST(MyDataTables, RanksAndCeilings) {
  EXPECT_EQ(MyData::RequiredXP[0], 2500);
  EXPECT_EQ(MyData::RequiredXP[3], 15000);
  EXPECT_EQ(MyData::RequiredXP[7], 15000);
  EXPECT_STREQ(MyData::RankNames[1], "LIEUTENENT");
  EXPECT_STREQ(MyData::RankNames[5], "FLYING LIEUTENENT");
  EXPECT_STREQ(MyData::Titles[6], "Flying Captain");
}

}  // namespace
}  // namespace ks

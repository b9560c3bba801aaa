// Level completion: the frozen bus and its rating, the timeline of banner and panel, the stage
// counters, cash and capped experience, the level keys and the next level loaded; the drift
// bonus, the rate prompt and the loading bar.
#include <climits>

#include "engine/core/log.h"
#include "game/progress/my_data.h"
#include "level_fixture.h"

namespace ks::test {
namespace {

// Shortcuts for tests that load a stage, tune its rewards, complete the level and then step game
// time. Record() looks the level up through the current stage and level, so it must be called
// after the load. Cash() and XP() read the stored totals, not what the panel displays.
class CompletionTest : public LevelTest {
protected:
  // The level record being played, to tune its rewards.
  Levels& Record() { return *director()->LevelRecord(SceneHandler::CurrentStage, SceneHandler::CurrentLevel); }
  int Cash() const { return PlayerPrefs::GetInt("TotalCash"); }
  int XP() const { return PlayerPrefs::GetInt("TotalXP"); }
};

// Follows a stage 0 level from the freeze, through the payment at 3 seconds, to the reload about a
// second later.
TEST_F(CompletionTest, StageZeroLevelPaysAfterThreeSecondsAndReloadsIntoTheNextLevel) {
  LoadStage(0, 1);
  SceneHandler* h = director();
  Record().LevelCash = 400;
  Record().LevelXP = 300;
  bus()->fuel = 75;
  // Taken after LoadStage so that only the reload caused by the completion is counted.
  const int loadsBefore = loads;

  h->LevelComplete();
  EXPECT_TRUE(Record().Completed);
  EXPECT_FALSE(bus()->controls);
  EXPECT_FALSE(bus()->mobilecontrol);
  EXPECT_FLOAT_EQ(bus()->GetComponent<fake::VehicleInput>()->handbrake, 1);
  EXPECT_TRUE(bus()->SolidBrake);  // the controller would otherwise release the handbrake next step
  EXPECT_TRUE(ActiveAt("/PopUpNotification/#2"));
  EXPECT_EQ(TextAt("/PopUpNotification/#2/#0/#0"), "Great");
  EXPECT_EQ(ads()->Count("ShowWrapperInterstitial"), 1);

  // Brackets the payment: nothing is stored after 2.9 seconds, and the full 400 and 300 are there
  // at 3.0.
  RunGameSeconds(2.9);
  EXPECT_EQ(Cash(), 0);
  RunGameSeconds(0.1);
  EXPECT_EQ(Cash(), 400);
  EXPECT_EQ(XP(), 300);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2);
  EXPECT_EQ(ads()->Count("show_interstitial"), 1);
  EXPECT_FALSE(ActiveAt("/World/PumpsAndWorkshops"));
  EXPECT_FALSE(ActiveAt("/CompleteCanvas/#0"));  // no panel between levels

  // One second after the payment, plus a frame for the requested load to take place. The bus must
  // then stand at the start of level 2.
  RunGameSeconds(1);
  Frames(1);
  EXPECT_EQ(loads, loadsBefore + 1);
  EXPECT_EQ(SceneHandler::CurrentLevel, 2);
  EXPECT_FALSE(director()->LevelCompleteShown);
  EXPECT_EQ(bus()->object().position(), At("/Positions/S0L2Start")->position());
}

TEST_F(CompletionTest, RatingFollowsTheFuelLeft) {
  // Each limit belongs to the higher rating: 90 is "Excellent" and 89.9 "Great", 60 is "Great" and
  // 59.9 "Nice". Fuel below zero still gets the lowest rating.
  const std::pair<float, const char*> cases[] = {{90, "Excellent"}, {89.9f, "Great"}, {60, "Great"}, {59.9f, "Nice"}, {-3, "Nice"}};
  for (auto [fuel, want] : cases) {
    SCOPED_TRACE(fuel);
    // Every case needs a fresh load, because a level that is already complete ignores another
    // LevelComplete().
    LoadStage(2, 0);
    bus()->fuel = fuel;
    director()->LevelComplete();
    EXPECT_EQ(TextAt("/PopUpNotification/#2/#0/#0"), want);
  }
  engine.device().SetSystemLanguage("Spanish");
  LoadStage(2, 0);
  bus()->fuel = 95;
  director()->LevelComplete();
  EXPECT_EQ(TextAt("/PopUpNotification/#2/#0/#0"), "Excelente");
}

// If the second call counted, cash would be 200 instead of 100, or the level key would move past
// 2.
TEST_F(CompletionTest, ASecondCompletionIsIgnored) {
  LoadStage(0, 1);
  Record().LevelCash = 100;
  director()->LevelComplete();
  director()->LevelComplete();
  RunGameSeconds(3);
  EXPECT_EQ(Cash(), 100);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2);
}

// The stored counter equals the stage played and level 3 is its last, so this is a first
// completion and the counter goes from 2 to 3.
TEST_F(CompletionTest, FirstCompletionOfADrivingStageRaisesTheCounterAndShowsTheBanner) {
  PlayerPrefs::SetInt("CurrentMaximumStage", 2);
  LoadStage(2, 3);
  Record().LevelCash = 1000;
  director()->LevelComplete();
  EXPECT_TRUE(SceneHandler::StageBoolCmp);
  EXPECT_EQ(MyData::MaxStageComplete(), 3);

  // The steps add up from the completion: no banner at 1.95 seconds, banner at 2.0, the log line
  // by 6.5, and the panel at 7.0 but not at 6.5.
  RunGameSeconds(1.95);
  EXPECT_FALSE(ActiveAt("/CompleteCanvas/#1"));
  RunGameSeconds(0.05);
  EXPECT_TRUE(ActiveAt("/CompleteCanvas/#1"));
  RunGameSeconds(4.5);
  EXPECT_TRUE(Log::Contains("Intersitial"));
  EXPECT_FALSE(ActiveAt("/CompleteCanvas/#0"));
  RunGameSeconds(0.5);
  EXPECT_TRUE(ActiveAt("/CompleteCanvas/#0"));
  EXPECT_TRUE(ActiveAt("/CompleteCanvas/#0/Buttons/NextStage"));
  EXPECT_FALSE(ActiveAt("/CompleteCanvas/#0/Buttons/NextLevel"));
  EXPECT_EQ(TextAt("/CompleteCanvas/#0/CashGot"), "1000");
  // A driving stage pays a third of the level's cash in whole numbers, 1000 / 3 = 333, while the
  // panel shows the full 1000.
  EXPECT_EQ(Cash(), 333);
  // The counter, now 3, is above the stage: no experience points.
  EXPECT_EQ(TextAt("/CompleteCanvas/#0/XPGot"), "Max XP Achieved");
  EXPECT_EQ(XP(), 0);
  EXPECT_EQ(MyData::GetCurrentLevel(2), 0);
  // The panel waits for the player: no automatic reload.
  const int loadsBefore = loads;
  // Long enough for the reload that stage 0 would make by itself.
  RunGameSeconds(3);
  EXPECT_EQ(loads, loadsBefore);
}

// The counter rises by one and does not jump to the stage number: finishing stage 3 with a counter
// of 0 gives 1. Driving and flying stages have separate counters, and stage 5 is new at a flying
// count of 1 but done at 2. A repeat shows the panel after 3 seconds, a first completion after 7.
TEST_F(CompletionTest, CountersGrowByExactlyOnePerFirstCompletion) {
  struct Case {
    const char* name;
    int stage, driving, flying;
    int wantDriving, wantFlying;
    double panelAt;  // game seconds after the completion
  } cases[] = {
      {"driving stage completed again", 1, 3, 0, 3, 0, 3},
      {"driving stage far above the counter", 3, 0, 0, 1, 0, 7},
      {"flying stage first time", 5, 4, 1, 4, 2, 7},
      {"flying stage again", 5, 4, 2, 4, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored values outlast a scene load, so each case clears them. The counters are then set
    // before LoadStage, because they decide which level it starts.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentMaximumStage", c.driving);
    PlayerPrefs::SetInt("CurrentMaximumStageFlying", c.flying);
    LoadStage(c.stage, 3);
    // A completed driving stage replays at level 4: play its last level anyway.
    SceneHandler::CurrentLevel = 3;
    director()->LevelComplete();
    EXPECT_EQ(MyData::MaxStageComplete(), c.wantDriving);
    EXPECT_EQ(MyData::MaxStageComplete(true), c.wantFlying);
    // Checks just before and at the expected moment, so a panel that comes early fails as well as
    // one that comes late.
    RunGameSeconds(c.panelAt - 0.05);
    EXPECT_FALSE(ActiveAt("/CompleteCanvas/#0"));
    RunGameSeconds(0.05);
    EXPECT_TRUE(ActiveAt("/CompleteCanvas/#0"));
  }
}

// The total is cut to a ceiling that depends on the stage: 2400 + 300 would be 2700 but stops at
// 2500 in stage 0, while stage 3 allows 15000. The panel shows the change in the total, so 15000
// pulled down to 2500 reads "-12500". A null wantShown skips the panel check. In the last row
// INT_MAX + 500 must not wrap, or the total would turn negative instead of meeting the ceiling.
TEST_F(CompletionTest, ExperienceIsCappedByTheStageCeiling) {
  struct Case {
    const char* name;
    int stage, level, driving, totalXP, levelXP;
    int wantXP;
    const char* wantShown;
  } cases[] = {
      {"stage 0 under the cap", 0, 1, 0, 1000, 300, 1300, nullptr},
      {"stage 0 meets the cap", 0, 2, 0, 2400, 300, 2500, nullptr},
      {"stage ahead of the counter still earns on its last level", 3, 3, 0, 100, 200, 300, "200"},
      {"flying stage pulls an old total down", 4, 3, 4, 15000, 200, 2500, "-12500"},
      {"a total at int max", 3, 1, 0, INT_MAX, 500, 15000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentMaximumStage", c.driving);
    PlayerPrefs::SetInt("TotalXP", c.totalXP);
    LoadStage(c.stage, c.level);
    Record().LevelXP = c.levelXP;
    director()->LevelComplete();
    // Covers both timelines, the 3 seconds of stage 0 and the 7 of a first stage completion.
    RunGameSeconds(7);
    EXPECT_EQ(XP(), c.wantXP);
    if (c.wantShown) {
      EXPECT_EQ(TextAt("/CompleteCanvas/#0/XPGot"), c.wantShown);
    }
  }
}

// The key moves to level + 1 and wraps after the last level: 4 in stage 0, whose key has no
// number, and 3 in the others. Cash is not tuned here, so the paid rows rely on the rewards in the
// level data. Stage 1 level 2 is unpaid because it is not that stage's last level.
TEST_F(CompletionTest, LevelKeysWrapAndTheLastStageZeroLevelEarnsNoCash) {
  struct Case {
    const char* name;
    int stage, level;
    const char* key;
    int wantKey;
    bool paid;
  } cases[] = {
      {"stage 0 level 4 wraps to 0 unpaid", 0, 4, "CurrentLevel", 0, false},
      {"stage 0 level 3 moves on to 4", 0, 3, "CurrentLevel", 4, true},
      {"stage 1 level 2", 1, 2, "CurrentLevel1", 3, false},
      {"stage 6 level 3 wraps", 6, 3, "CurrentLevel6", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    LoadStage(c.stage, c.level);
    director()->LevelComplete();
    RunGameSeconds(7);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.wantKey);
    EXPECT_EQ(Cash() > 0, c.paid);
  }
}

TEST_F(CompletionTest, StoredLevelKeysFromOutsideStayInRange) {
  PlayerPrefs::SetInt("CurrentStage", 2);
  // Adding one gives -5, and in C++ -5 % 4 is -1, so a plain remainder would leave the key below
  // zero.
  PlayerPrefs::SetInt("CurrentLevel2", -6);
  Load();
  SceneHandler::CurrentLevel = 0;
  director()->ShowCompletePanel();
  const int key = MyData::GetCurrentLevel(2);
  EXPECT_GE(key, 0);
  EXPECT_LT(key, 4);
}

// With the counter at 1, stage 0 is already complete, so asking for level 2 starts level 4
// instead. Completing it reloads level 4 and leaves cash and experience as they were.
TEST_F(CompletionTest, ReplayOfACompletedStageEarnsNothingAndReplaysItself) {
  PlayerPrefs::SetInt("CurrentMaximumStage", 1);
  PlayerPrefs::SetInt("TotalXP", 50);
  LoadStage(0, 2);
  EXPECT_EQ(SceneHandler::CurrentLevel, 4);
  director()->LevelComplete();
  RunGameSeconds(4);
  Frames(1);
  EXPECT_EQ(Cash(), 0);
  EXPECT_EQ(XP(), 50);
  EXPECT_EQ(SceneHandler::CurrentLevel, 4);
  EXPECT_EQ(bus()->object().position(), At("/Positions/S0L4Start")->position());
}

// Signed overflow is undefined in C++, so the sum has to be limited before it is stored. Both ways
// of paying are tried: stage 0 at 3 seconds and the last level of a later stage at 7.
TEST_F(CompletionTest, CashAtIntMaxPlusARewardDoesNotOverflow) {
  PlayerPrefs::SetInt("TotalCash", INT_MAX - 5);
  LoadStage(0, 1);
  director()->LevelComplete();
  RunGameSeconds(3);
  EXPECT_EQ(Cash(), INT_MAX);

  PlayerPrefs::SetInt("TotalCash", INT_MAX);
  LoadStage(3, 3);
  director()->LevelComplete();
  RunGameSeconds(7);
  EXPECT_EQ(Cash(), INT_MAX);
}

TEST_F(CompletionTest, NextStageAndNextLevelLoadInTheBackground) {
  PlayerPrefs::SetInt("CurrentStage", 6);
  Load();
  SceneHandler* h = director();
  // Slow motion left over from play must be reset, or the next scene would run at 0.08 speed.
  engine.time().SetTimeScale(0.08f);
  h->LoadNextStage();
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentStage"), 7);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1);
  EXPECT_TRUE(ActiveAt("/UI/LoadingBack"));
  ASSERT_TRUE(h->async);
  // Holding activation back keeps the load at 0.9, so the bar can be checked while the old scene
  // is still running. The stored stage is already 7 then, but CurrentStage stays 6 until the new
  // scene starts.
  h->async->allowSceneActivation = false;
  Frames(2);
  EXPECT_FLOAT_EQ(At("/UI/LoadingBar")->GetComponent<fake::Image>()->fillAmount, 0.9f);
  EXPECT_EQ(SceneHandler::CurrentStage, 6);
  h->async->allowSceneActivation = true;
  Frames(2);
  EXPECT_EQ(SceneHandler::CurrentStage, 7);

  // Stage 7 is the last, so the key stays at 7. The director is fetched again because h belonged
  // to the scene that was replaced.
  director()->LoadNextStage();
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentStage"), 7);
}

TEST_F(CompletionTest, RatePromptShowsUntilTheStorePageWasOpened) {
  Load();
  SceneHandler* h = director();
  // A store page that cannot be opened must not count as rated, or the player would not be asked
  // again. Only the second attempt is recorded as opened.
  platform->canOpen = false;
  h->RateUs();
  EXPECT_EQ(PlayerPrefs::GetInt("Rated"), 0);
  platform->canOpen = true;
  h->RateUs();
  ASSERT_EQ(platform->opened.size(), 1u);
  EXPECT_EQ(platform->opened[0], "market://details?id=org.kerbside.game");
  EXPECT_EQ(PlayerPrefs::GetInt("Rated"), 1);
  h->ShowRateUs();
  EXPECT_FALSE(ActiveAt("/CompleteCanvas/RateUsPanel"));
}

// The bonus counts frames, not seconds, and halves them in whole numbers: 7 frames pay 3 and a
// single frame pays 0. A payment of 0 keeps the "DriftGot" notice hidden.
TEST_F(CompletionTest, DriftPaysHalfTheFramesCounted) {
  const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {7, 3}};
  for (auto [frames, want] : cases) {
    SCOPED_TRACE(frames);
    PlayerPrefs::SetInt("TotalCash", 0);
    Load();
    SceneHandler* h = director();
    h->DriftingStart();
    EXPECT_TRUE(ActiveAt("/PopUpNotification/DriftingUpdate"));
    Frames(frames);
    EXPECT_EQ(TextAt("/PopUpNotification/DriftingUpdate/#0"), std::to_string(frames));
    h->DriftingEnded();
    EXPECT_FALSE(ActiveAt("/PopUpNotification/DriftingUpdate"));
    EXPECT_EQ(Cash(), want);
    EXPECT_EQ(ActiveAt("/PopUpNotification/DriftGot"), want > 0);
    if (want > 0) {
      EXPECT_EQ(TextAt("/PopUpNotification/DriftGot/#0"), std::to_string(want));
    }
    EXPECT_EQ(h->DriftBonus, 0);
    h->DriftingEnded();  // not drifting: nothing
    EXPECT_EQ(Cash(), want);
  }
}

}  // namespace
}  // namespace ks::test

// The pause screen: the back key against the HUD's own back key, the rewarded-video receiver
// while a breakdown panel is up, leaving for the menu with or without the bus snapshot, and
// restart, next stage, level reset, recovery options and loads by name.
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/destroy_script.h"
#include "game/level/general_game_handler.h"
#include "game/progress/my_data.h"
#include "pause_fixture.h"

namespace ks::pt {
namespace {

class PauseTest : public PauseTutorialTest {
protected:
  // A regular level (no tutorial), then the HUD's pause.
  void LoadAndPause(int stage = 1) {
    PlayerPrefs::SetInt("CurrentStage", stage);
    Load();
    Hud()->Pause();
    Frames(1);
  }
  BackKeyHud* Hud() const { return engine.FindObjectOfType<BackKeyHud>(/*includeInactive=*/true); }
  bool Paused() const { return ActiveAt("/PauseCanvas"); }
  Object* AddBreakdownPanel() {
    Object* panel = engine.CreateObject("DamagedPanel");
    panel->SetTag("DamagedCanvas");
    return panel;
  }
};

TEST_F(PauseTest, BackKeyTogglesThePauseExactlyOnceEachPress) {
  PlayerPrefs::SetInt("CurrentStage", 1);
  Load();
  // Several rounds: from the second one on the pause screen's controller has started, and one
  // key press reaches both it and the HUD in the same frame.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    PressBack();
    EXPECT_TRUE(Paused());
    EXPECT_FALSE(ActiveAt("/Canvas"));
    EXPECT_EQ(engine.time().timeScale(), 0);
    Frames(2);
    EXPECT_TRUE(Paused());

    PressBack();
    EXPECT_FALSE(Paused());
    EXPECT_TRUE(ActiveAt("/Canvas"));
    EXPECT_EQ(engine.time().timeScale(), 1);
    Frames(2);
    EXPECT_FALSE(Paused());
  }
  EXPECT_EQ(Hud()->pauses, 3);
}

TEST_F(PauseTest, BackKeyResumesLikeTheResumeButton) {
  LoadAndPause();
  pause()->Resume();
  const bool hudAfterButton = ActiveAt("/Canvas");
  const float scaleAfterButton = engine.time().timeScale();
  Hud()->Pause();
  Frames(1);
  PressBack();
  EXPECT_EQ(ActiveAt("/Canvas"), hudAfterButton);
  EXPECT_EQ(engine.time().timeScale(), scaleAfterButton);
  EXPECT_FALSE(Paused());
}

TEST_F(PauseTest, WithoutAHudSettingResumeShowsTheObjectTaggedCanvas) {
  PlayerPrefs::SetInt("CurrentStage", 1);
  Load();
  pause()->MainCanvas.reset();
  PressBack();
  ASSERT_FALSE(ActiveAt("/Canvas"));
  PressBack();
  EXPECT_TRUE(ActiveAt("/Canvas"));
  EXPECT_EQ(pause()->MainCanvas.get(), At("/Canvas"));
}

TEST_F(PauseTest, OpeningShowsTheCurrentTask) {
  LoadAndPause();
  EXPECT_EQ(TextAt("/PauseCanvas/Task"), "Pickup the Passengers from the nearby Bus Stop.");
  pause()->Resume();
  SceneHandler::Task = "Drop them off";
  Hud()->Pause();
  EXPECT_EQ(TextAt("/PauseCanvas/Task"), "Drop them off");
}

TEST_F(PauseTest, RewardReceiverFollowsTheBreakdownPanel) {
  struct Case {
    const char* name;
    bool breakdown;
    const char* before;
    const char* whileOpen;
    const char* afterClose;
  } cases[] = {
      {"over a breakdown panel: cash while open, recovery after", true, "SOSRewardAssign", "RewardAssign",
       "SOSRewardAssign"},
      {"no breakdown panel: left alone both ways", false, "RewardAssign", "RewardAssign", "RewardAssign"},
      {"no breakdown panel, recovery installed: still left alone", false, "SOSRewardAssign", "SOSRewardAssign",
       "SOSRewardAssign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::SetInt("CurrentStage", 1);
    Load();
    if (c.breakdown) AddBreakdownPanel();
    director()->RewardAction = c.before;
    Hud()->Pause();
    EXPECT_EQ(director()->RewardAction, c.whileOpen);
    pause()->Resume();
    EXPECT_EQ(director()->RewardAction, c.afterClose);
  }
}

TEST_F(PauseTest, RecoveryTakenFromThePauseScreenLeavesTheCashReceiver) {
  // The breakdown panel installs the recovery receiver; the pause screen over it switches to
  // cash and back; recovery from the pause screen's options closes the pause screen while the
  // panel still exists (it goes at the end of the frame), and the panel's removal puts the
  // cash receiver back.
  PlayerPrefs::SetInt("CurrentStage", 1);
  Load();
  Object* panel = AddBreakdownPanel();
  panel->AddComponent<DestroyScript>();
  Frames(1);
  ASSERT_EQ(director()->RewardAction, "SOSRewardAssign");
  Hud()->Pause();
  EXPECT_EQ(director()->RewardAction, "RewardAssign");
  pause()->ShowOtherMenu();
  engine.FindObjectOfType<GeneralGameHandler>()->SOSSelectionMenu(false);
  EXPECT_FALSE(Paused());
  EXPECT_EQ(engine.time().timeScale(), 1);
  Frames(1);
  EXPECT_FALSE(engine.FindWithTag("DamagedCanvas"));
  EXPECT_EQ(director()->RewardAction, "RewardAssign");
}

struct SnapshotCase {
  const char* name;
  int stage, maxDriving;
  bool planeForm;
  bool wantSnapshot;
};

TEST_F(PauseTest, GoingToTheMenuSavesTheBusOnlyAtTheFrontier) {
  const SnapshotCase cases[] = {
      {"below the highest driving stage: nothing saved", 1, 2, false, false},
      {"at the highest driving stage", 2, 2, false, true},
      {"above it", 3, 2, false, true},
      {"flying stage, every driving stage done", 5, 4, false, true},
      {"leaving in plane form", 4, 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentMaximumStage", c.maxDriving);
    LoadAndPause(c.stage);
    bus()->fuel = 42.5f;
    bus()->Health = 77;
    bus()->bus = !c.planeForm;
    bus()->object().SetPosition({12, 0.5f, -40});
    bus()->object().SetEulerAngles({0, 90, 0});
    pause()->GotoMain();

    EXPECT_EQ(engine.FindObjectOfType<SoundManager>()->clicks, 1);
    EXPECT_EQ(engine.time().timeScale(), 1);
    EXPECT_TRUE(ActiveAt("/PauseCanvas/LoadingBack"));
    EXPECT_EQ(MyData::LevelSaved(), c.wantSnapshot ? 1 : 0);
    EXPECT_EQ(PlayerPrefs::HasKey("Fuel"), c.wantSnapshot);
    if (c.wantSnapshot) {
      EXPECT_FLOAT_EQ(MyData::GetFuel(), 42.5f);
      EXPECT_EQ(MyData::GetHealth(), 77);
      EXPECT_EQ(MyData::GetFlyMode(), c.planeForm);
      EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("pos1"), 12);
      EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("pos3"), -40);
      EXPECT_NEAR(PlayerPrefs::GetFloat("rot2"), 90, 1e-3);
    }
    Frames(3);
    EXPECT_EQ(lastLoaded, "MainMenu");
  }
}

TEST_F(PauseTest, MenuLoadDrivesTheBarAndReplacesTheLevel) {
  LoadAndPause();
  pause()->GotoMain();
  auto* bar = pause()->LoadingBar.get();
  const int before = loads;
  // Held before the switch, the level keeps running and the bar follows the load.
  pause()->async->allowSceneActivation = false;
  Frames(1);  // the scene is read at the end of this frame
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
  Frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
  EXPECT_EQ(loads, before);
  pause()->async->allowSceneActivation = true;
  Frames(1);
  EXPECT_EQ(loads, before + 1);
  EXPECT_EQ(lastLoaded, "MainMenu");
  EXPECT_EQ(engine.Find("Menu") != nullptr, true);
}

TEST_F(PauseTest, SecondTapOnTheMenuButtonLoadsTheMenuOnce) {
  LoadAndPause();
  const int before = loads;
  pause()->GotoMain();
  Frames(1);
  pause()->GotoMain();
  Frames(4);
  EXPECT_EQ(loads, before + 1);
}

TEST_F(PauseTest, MenuThatCannotBeLoadedGivesThePauseScreenBack) {
  withMainMenu = false;
  LoadAndPause();
  pause()->GotoMain();
  EXPECT_EQ(engine.time().timeScale(), 1);
  Frames(3);
  EXPECT_EQ(lastLoaded, "Level0");
  EXPECT_TRUE(Paused());
  EXPECT_FALSE(ActiveAt("/PauseCanvas/LoadingBack"));
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_TRUE(Log::Contains("scene load failed"));
  // And the screen still works.
  PressBack();
  EXPECT_FALSE(Paused());
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(PauseTest, WithoutABusToReadNoSnapshotIsFlagged) {
  PlayerPrefs::SetInt("LevelIsSaved", 0);
  LoadAndPause(2);
  engine.Destroy(engine.Find("PlayerBus"));
  Frames(1);
  pause()->GotoMain();
  EXPECT_EQ(MyData::LevelSaved(), 0);
  EXPECT_FALSE(PlayerPrefs::HasKey("Fuel"));
  Frames(3);
  EXPECT_EQ(lastLoaded, "MainMenu");
}

TEST_F(PauseTest, NextStageStopsAtTheLastStage) {
  struct Case {
    int stored, want;
  } cases[] = {{1, 2}, {6, 7}, {7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    LoadAndPause(c.stored);
    const int before = loads;
    pause()->NextStage();
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentStage"), c.want);
    EXPECT_EQ(engine.time().timeScale(), 1);
    Frames(1);  // replaced at the end of the frame
    EXPECT_EQ(loads, before + 1);
    EXPECT_EQ(lastLoaded, "Level0");
    EXPECT_EQ(SceneHandler::CurrentStage, c.want);
  }
}

TEST_F(PauseTest, RestartReloadsTheSameLevelAtFullSpeed) {
  MyData::SetCurrentLevel(2, 3);
  LoadAndPause(2);
  const int before = loads;
  pause()->Restart();
  EXPECT_EQ(engine.time().timeScale(), 1);
  Frames(1);
  EXPECT_EQ(loads, before + 1);
  EXPECT_EQ(SceneHandler::CurrentStage, 2);
  EXPECT_EQ(SceneHandler::CurrentLevel, 3);
  EXPECT_FALSE(Paused());
}

TEST_F(PauseTest, ResetLevelAsksForAnAdAndRestartsAtTheFirstLevel) {
  MyData::SetCurrentLevel(3, 2);
  LoadAndPause(3);
  AdManager::instance->calls.clear();  // the start's and the pause's banner calls: not this test's
  pause()->ResetLevel();
  EXPECT_EQ(MyData::GetCurrentLevel(3), 0);
  EXPECT_EQ(AdManager::instance->calls, std::vector<std::string>{"show_interstitial"});
  Frames(1);
  EXPECT_EQ(SceneHandler::CurrentStage, 3);
  EXPECT_EQ(SceneHandler::CurrentLevel, 0);
}

TEST_F(PauseTest, OtherMenuOpensOverTheStillPausedGame) {
  LoadAndPause();
  pause()->ShowOtherMenu();
  EXPECT_TRUE(ActiveAt("/PopUpNotification/RecoveryOptions"));
  EXPECT_TRUE(Paused());
  EXPECT_EQ(engine.time().timeScale(), 0);
}

TEST_F(PauseTest, LoadALevelLeavesTheTimeScaleAndTheBackdrop) {
  LoadAndPause();
  pause()->LoadALevel("MainMenu");
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_FALSE(ActiveAt("/PauseCanvas/LoadingBack"));
  Frames(3);
  EXPECT_EQ(lastLoaded, "MainMenu");
}

}  // namespace
}  // namespace ks::pt

// Level start-up: which stage and level are played, the bus's placement and fuel, the
// lighting by time of day, the stage-zero set-up and the regular levels' markers and route.
#include <climits>

#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "game/progress/my_data.h"
#include "level_fixture.h"

namespace ks::test {
namespace {

class StartupTest : public LevelTest {};

struct SelectionCase {
  const char* name;
  // These are the values of the keys "CurrentStage" and "CurrentMaximumStage" and of the level key
  // that belongs to the stage.
  int stage, maxDriving, levelKey;  // "CurrentStage", "CurrentMaximumStage", the stage's level key
  int wantLevel;
};

// A driving stage below the stored maximum counts as completed and plays the replay level, the
// last index of the five-entry stage-0 list, which is 4. Stage 1 with maximum 2 therefore ignores
// its stored level 1, while stage 3 with maximum 3 keeps its stored 2. Flying stages start at 4
// and keep their stored level.
TEST_F(StartupTest, StageAndLevelComeFromTheStoreAndCompletedDrivingStagesReplay) {
  const SelectionCase cases[] = {
      {"fresh install", 0, 0, 0, 0},
      {"stage 0, stored level", 0, 0, 3, 3},
      {"stage 0 completed: replay level", 0, 1, 2, 4},
      {"stage 1 below the driving count: replay level", 1, 2, 1, 4},
      {"stage 3 not yet completed", 3, 3, 2, 2},
      {"flying stage with every driving stage done: no replay", 4, 4, 2, 2},
      {"flying stage key is its own", 6, 4, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys left by the previous case, above all the level keys of other stages, must not influence
    // this one.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentStage", c.stage);
    PlayerPrefs::SetInt("CurrentMaximumStage", c.maxDriving);
    MyData::SetCurrentLevel(c.stage, c.levelKey);
    Load();
    EXPECT_EQ(SceneHandler::CurrentStage, c.stage);
    EXPECT_EQ(SceneHandler::CurrentLevel, c.wantLevel);
  }
}

TEST_F(StartupTest, FreshInstallPlacesTheBusForTheTutorialAndHidesEveryMarker) {
  Load();
  Object* start = At("/Positions/S0L0Start");
  EXPECT_EQ(bus()->object().position(), start->position());
  // The dot product of two unit quaternions is the cosine of half the angle between them, so 1
  // means the same rotation. The tolerance lets through about half a degree.
  EXPECT_NEAR(glm::dot(bus()->object().rotation(), start->rotation()), 1.0f, 1e-5f);
  // Goes over all children, so StartParking has to be hidden as well as the starts and
  // destinations, including those of the level being played.
  for (Object* marker : At("/Positions")->Children()) EXPECT_FALSE(marker->activeSelf()) << marker->name();
  EXPECT_TRUE(ActiveAt("/World/InstructionPlace"));
  EXPECT_TRUE(ActiveAt("/World/ShowAtStart"));
  EXPECT_EQ(TextAt("/PopUpNotification/#1/#1"), "Hello Trainee!");
  EXPECT_EQ(director()->RewardAction, "RewardAssign");
  EXPECT_EQ(engine.settings().sleepTimeout, SleepTimeout::Never);
}

TEST_F(StartupTest, StartResetsTheSharedFlagsItOwnsAndKeepsTheOthers) {
  // The flags are static and survive a scene load, so they are set to values other than the
  // expected ones before loading.
  SceneHandler::FuelRefill = SceneHandler::HealthRefill = SceneHandler::StageBoolCmp = true;
  SceneHandler::CamNum = 2;
  SceneHandler::TwoTimesPassengersPick = true;
  Load();
  EXPECT_FALSE(SceneHandler::FuelRefill);
  EXPECT_FALSE(SceneHandler::HealthRefill);
  EXPECT_FALSE(SceneHandler::StageBoolCmp);
  EXPECT_EQ(SceneHandler::CamNum, 0);
  EXPECT_TRUE(SceneHandler::TwoTimesPassengersPick);
  // Start does not reset this flag, so the test puts it back by hand; otherwise it would carry
  // over into later tests.
  SceneHandler::TwoTimesPassengersPick = false;
}

struct FuelCase {
  const char* name;
  int stage, level, fuelStageZero;
  // The capacity is the tank's maximum, which may be larger than the fuel at the start.
  float wantFuel, wantCapacity;
  int wantHealth;
};

// Stage 0 takes its tank size from the director, and level 3 starts with only 55 % of it, cut to a
// whole number: 37 × 0.55 = 20.35 gives 20. Other stages start full with their own fuel, so stage
// 6 has 150 + 6 = 156. The fake bus begins with a health of 200, so 200 means the start left it
// alone and 100 means it was set.
TEST_F(StartupTest, FuelAndTankFollowTheStage) {
  const FuelCase cases[] = {
      {"stage 0 level 1", 0, 1, 100, 100, 100, 200},
      {"stage 0 level 3: 55 % of the tank", 0, 3, 100, 55, 100, 200},
      {"stage 0 level 3, truncated in single precision", 0, 3, 37, 20, 37, 200},
      {"stage 2: the stage's fuel and full health", 2, 0, 100, 152, 152, 100},
      {"stage 6", 6, 2, 100, 156, 156, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentStage", c.stage);
    MyData::SetCurrentLevel(c.stage, c.level);
    config.fuelStageZero = c.fuelStageZero;
    // The tank size is built into the scene template, so a kept template would still have the
    // value of the previous case.
    engine.scenes().ForgetTemplates();
    Load();
    EXPECT_FLOAT_EQ(bus()->fuel, c.wantFuel);
    EXPECT_FLOAT_EQ(bus()->MaxFuel, c.wantCapacity);
    EXPECT_EQ(bus()->Health, c.wantHealth);
  }
}

struct LightCase {
  const char* name;
  int time;  // -1: the key is absent
  int hour, minute;
  // Untouched means that the scene's own lighting must survive the start.
  enum { Night, Day, Untouched } want;
};

// In automatic mode the day runs from 07:00 up to but not including 18:00, and the cases sit on
// both sides of each limit. The scene starts with both the lights and the sun active, so day and
// night each have to switch one of them off.
TEST_F(StartupTest, LightingFollowsTheTimeSettingOrTheDeviceClock) {
  const LightCase cases[] = {
      {"absent key reads automatic, 06:59", -1, 6, 59, LightCase::Night},
      {"automatic 07:00", 0, 7, 0, LightCase::Day},
      {"automatic 17:59", 0, 17, 59, LightCase::Day},
      {"automatic 18:00", 0, 18, 0, LightCase::Night},
      {"automatic midnight", 0, 0, 0, LightCase::Night},
      {"forced day at night", 1, 22, 0, LightCase::Day},
      {"forced night at noon", 2, 12, 0, LightCase::Night},
      {"unknown setting", 3, 22, 0, LightCase::Untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    // A negative value leaves the key out, to show that an absent setting behaves like 0.
    if (c.time >= 0) PlayerPrefs::SetInt("Time", c.time);
    engine.device().SetClock(DateTime{2024, 5, 10, c.hour, c.minute, 0});
    RenderSettings& r = engine.settings().render;
    // The render settings belong to the engine and not to the scene, so the last case's sky and
    // fog would remain. The name given to the skybox is neither the day nor the night one, which
    // makes an untouched setting recognisable.
    r = RenderSettings{};
    r.skybox = "SceneSky";
    Load();
    switch (c.want) {
      case LightCase::Night:
        EXPECT_FLOAT_EQ(r.ambientIntensity, 0.5f);
        EXPECT_EQ(r.skybox, "NightSky");
        EXPECT_EQ(r.fogColor, Color(0.13333334f, 0.13333334f, 0.13333334f, 1));
        EXPECT_TRUE(ActiveAt("/World/Lights"));
        EXPECT_FALSE(ActiveAt("/World/Sun"));
        break;
      case LightCase::Day:
        EXPECT_FLOAT_EQ(r.ambientIntensity, 1);
        EXPECT_EQ(r.skybox, "DaySky");
        EXPECT_EQ(r.fogColor, Color(0.5568628f, 0.6627451f, 0.69803923f, 1));
        EXPECT_FALSE(ActiveAt("/World/Lights"));
        EXPECT_TRUE(ActiveAt("/World/Sun"));
        break;
      case LightCase::Untouched:
        EXPECT_EQ(r.skybox, "SceneSky");
        EXPECT_EQ(r.fogColor, RenderSettings{}.fogColor);
        EXPECT_TRUE(ActiveAt("/World/Lights"));  // as the scene has it
        EXPECT_TRUE(ActiveAt("/World/Sun"));
        // The rest of the start routine still ran.
        EXPECT_TRUE(ActiveAt("/World/InstructionPlace"));
        break;
    }
  }
}

// This level combines the stage-zero extras: its own markers stay visible while those of other
// levels are hidden, the route leads to the stop instead of the destination, and two delayed
// prompts follow.
TEST_F(StartupTest, StageZeroPickupLevelShowsItsStopTaskAndRatePrompt) {
  MyData::SetCurrentLevel(0, 2);
  Load();
  EXPECT_TRUE(ActiveAt("/BusStops/S0L2Stop"));
  EXPECT_EQ(RouteTarget(), At("/BusStops/S0L2Stop"));
  EXPECT_TRUE(ActiveAt("/World/ToRoad"));
  EXPECT_TRUE(ActiveAt("/Positions/S0L2Start"));
  EXPECT_TRUE(ActiveAt("/Positions/S0L2Final"));
  EXPECT_FALSE(ActiveAt("/Positions/S0L1Final"));
  EXPECT_EQ(SceneHandler::Task, "Pickup the Passengers from the nearby Bus Stop");
  EXPECT_TRUE(ActiveAt("/PopUpNotification/#0"));
  EXPECT_EQ(TextAt("/PopUpNotification/#0/#1"), "Hello Trainee!");
  EXPECT_EQ(TextAt("/PopUpNotification/#0/#2"), SceneHandler::Task);
  EXPECT_TRUE(At("/PopUpNotification/#0/#2")->GetComponent<fake::AutoType>()->enabled());

  // The rate prompt 1 s after start, the map hint 2 s after.
  EXPECT_TRUE(director()->IsInvoking("ShowRateUs"));
  RunGameSeconds(1);
  EXPECT_TRUE(ActiveAt("/CompleteCanvas/RateUsPanel"));
  EXPECT_FALSE(ActiveAt("/World/MapHint"));
  RunGameSeconds(1);
  EXPECT_TRUE(ActiveAt("/World/MapHint"));
  EXPECT_TRUE(At("/World/MapHint")->GetComponent<fake::Animator>()->enabled());
}

TEST_F(StartupTest, OnlyStageZeroLevelTwoSchedulesTheRatePrompt) {
  // The first two share the stage and the last two share the level number, so a check on only one
  // of them would fail here.
  const std::pair<int, int> others[] = {{0, 1}, {0, 3}, {1, 2}, {4, 2}};
  for (auto [stage, level] : others) {
    SCOPED_TRACE(Cat("stage ", stage, " level ", level));
    LoadStage(stage, level);
    EXPECT_FALSE(director()->IsInvoking("ShowRateUs"));
  }
}

// Both markers of the level stay visible, but only the destination is marked on the map. The
// destination of another level must be neither visible nor marked.
TEST_F(StartupTest, RegularLevelKeepsItsMarkersMarksTheDestinationAndLeadsToThePickup) {
  // Stage 2 level 1 has a pick-up stop; level 2 has none.
  LoadStage(2, 1);
  EXPECT_EQ(bus()->object().position(), At("/Positions/S2L1Start")->position());
  EXPECT_TRUE(ActiveAt("/Positions/S2L1Start"));
  EXPECT_TRUE(ActiveAt("/Positions/S2L1Final"));
  EXPECT_FALSE(At("/Positions/S2L1Start")->GetComponent<fake::MapMarker>()->isActive);
  EXPECT_TRUE(At("/Positions/S2L1Final")->GetComponent<fake::MapMarker>()->isActive);
  EXPECT_FALSE(At("/Positions/S2L2Final")->GetComponent<fake::MapMarker>()->isActive);
  EXPECT_FALSE(ActiveAt("/Positions/S2L2Final"));
  EXPECT_FALSE(ActiveAt("/Positions/StartParking"));
  EXPECT_TRUE(ActiveAt("/BusStops/S2L1Stop"));
  EXPECT_EQ(RouteTarget(), At("/BusStops/S2L1Stop"));
  EXPECT_EQ(SceneHandler::Task, "Pickup the Passengers from the nearby Bus Stop.");
  EXPECT_EQ(TextAt("/PopUpNotification/#0/#1"), "Hello Captain!");
  EXPECT_TRUE(ActiveAt("/PopUpNotification/#0"));
  // Only stage 0 greets on the stage-zero panel.
  EXPECT_EQ(TextAt("/PopUpNotification/#1/#1"), "");

  // Level 2 is even and so has no stop; the route then goes straight to the destination.
  MyData::SetCurrentLevel(2, 2);
  Load();
  EXPECT_EQ(RouteTarget(), At("/Positions/S2L2Final"));
}

TEST_F(StartupTest, FlyingStageFourSetsNoPickupTaskAndNoNotification) {
  // The task is static, so a known old value shows whether the start wrote a new one.
  SceneHandler::Task = "left over";
  LoadStage(4, 2);
  EXPECT_EQ(SceneHandler::Task, "Follow the Check Boxes to Reach Destination");
  EXPECT_FALSE(ActiveAt("/PopUpNotification/#0"));
  // The fuel is set even though no notification appears: 150 + 4 = 154.
  EXPECT_FLOAT_EQ(bus()->fuel, 154);

  // Level 0 is the flying tutorial: the notification stays hidden and the task untouched.
  SceneHandler::Task = "left over";
  MyData::SetCurrentLevel(4, 0);
  Load();
  EXPECT_EQ(SceneHandler::Task, "left over");
  EXPECT_FALSE(ActiveAt("/PopUpNotification/#0"));
}

// Valid stages are 0 to 7, so stage 9 has no entry to read. The placement and fuel are skipped,
// leaving the bus at the origin with its initial fuel of 0, while the steps that need no stage
// still run and the bad value is logged.
TEST_F(StartupTest, AStageAboveSevenPlacesNothingButTheRestOfTheStartRuns) {
  PlayerPrefs::SetInt("CurrentStage", 9);
  Load();
  EXPECT_EQ(SceneHandler::CurrentStage, 9);
  EXPECT_EQ(bus()->object().position(), Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(bus()->fuel, 0);
  EXPECT_TRUE(ActiveAt("/World/ShowAtStart"));
  EXPECT_TRUE(Log::Contains("\"CurrentStage\" 9"));
}

TEST_F(StartupTest, AShortLevelListEndsOnlyTheSetUpThatNeedsTheRecord) {
  // Four entries in the stage-0 list make level 3 the replay level.
  config.levelsPerStage = 4;
  // Stage 1 is below the maximum of 2, so it is replayed. The replay level comes from the length
  // of the stage-0 list, even though another stage is played.
  PlayerPrefs::SetInt("CurrentStage", 1);
  PlayerPrefs::SetInt("CurrentMaximumStage", 2);
  Load();
  EXPECT_EQ(SceneHandler::CurrentLevel, 3);  // 4 entries in the stage-0 list
  EXPECT_TRUE(ActiveAt("/Positions/S1L3Final"));

  // A stored level past the end of its list.
  config.levelsPerStage = 2;
  engine.scenes().ForgetTemplates();
  MyData::SetCurrentLevel(1, 3);
  PlayerPrefs::SetInt("CurrentMaximumStage", 0);
  Load();
  // Fuel and health depend on the stage alone, so they are set, 150 + 1 = 151, before the absent
  // level record ends the rest.
  EXPECT_FLOAT_EQ(bus()->fuel, 151);  // the stage's fuel is still set
  EXPECT_EQ(bus()->Health, 100);
  EXPECT_TRUE(Log::Contains("stage 1 has no level 3"));
}

// The localization gets the mapped language, with both Chinese variants merged and Korean turned
// into English, while the director keeps the device's name unchanged.
TEST_F(StartupTest, LocalizationLanguageFollowsTheDeviceLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"English", "English"},       {"German", "German"},   {"ChineseTraditional", "Chinese"},
      {"ChineseSimplified", "Chinese"}, {"Arabic", "Arabic"}, {"Korean", "English"},
  };
  for (auto [device, want] : cases) {
    SCOPED_TRACE(device);
    engine.device().SetSystemLanguage(device);
    Load();
    EXPECT_EQ(engine.FindObjectOfType<Localization>()->currentLanguage, want);
    EXPECT_EQ(director()->myLang, device);
  }
}

}  // namespace
}  // namespace ks::test

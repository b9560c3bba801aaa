// The driving tutorial of stage 0 level 0 and the headlight step of the night levels: which
// step opens the tutorial, the whole chain in order with its messages, titles and hand
// anchors, the parking spot it reveals, the polls in game time (slow motion stretches them),
// and the hand landing on its anchor whatever canvas or screen.
#include <functional>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/rect_layout.h"
#include "game/level/hand_pointer.h"
#include "game/level/level_messages.h"
#include "game/progress/my_data.h"
#include "pause_fixture.h"

namespace ks::pt {
namespace {

std::string English(LevelMessage m) { return std::string(Message(m)[0]); }

class TutorialTest : public PauseTutorialTest {
protected:
  void LoadLevel(int level, int time, int hour, int flashShown = 0) {
    PlayerPrefs::SetInt("CurrentStage", 0);
    MyData::SetCurrentLevel(0, level);
    PlayerPrefs::SetInt("Time", time);
    PlayerPrefs::SetInt("FlashInstructionShown", flashShown);
    engine.device().SetClock(DateTime{2024, 5, 10, hour, 0, 0});
    Load();
  }
  std::string PanelTask() const { return TextAt("/PopUpNotification/InstructionAssistant/TaskText"); }
  std::string PanelTitle() const { return TextAt("/PopUpNotification/InstructionAssistant/Title"); }
  bool PanelShown() const { return ActiveAt("/PopUpNotification/InstructionAssistant"); }
  bool Invoking(const char* op) const { return director()->IsInvoking(op); }
  void ExpectHandAt(const std::string& anchor) const {
    const Vec2 hand = HandOnScreen(), want = PivotOnScreen(anchor);
    EXPECT_NEAR(hand.x, want.x, 0.05f) << anchor;
    EXPECT_NEAR(hand.y, want.y, 0.05f) << anchor;
  }
  // Runs until `done` holds; the number of frames it took, or -1 after `limit` frames.
  int FramesUntil(const std::function<bool()>& done, int limit = 5000) {
    for (int n = 1; n <= limit; ++n) {
      Frames(1);
      if (done()) return n;
    }
    return -1;
  }
};

TEST_F(TutorialTest, EntryGreetsThenChoosesTheHeadlightStepOrTheEngineStep) {
  struct Case {
    const char* name;
    int time, hour, shown;
    bool headlight;
    double delay;
  } cases[] = {
      {"forced day, first play", 1, 21, 0, false, 5},
      {"automatic time at 21:00, first play", 0, 21, 0, true, 5},
      {"automatic time at noon", 0, 12, 0, false, 7},
      {"forced night at noon", 2, 12, 0, true, 5},
      {"automatic time at night, headlight step seen before", 0, 21, 1, false, 5},
      {"an unknown time setting", 3, 21, 0, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadLevel(0, c.time, c.hour, c.shown);
    EXPECT_EQ(SceneHandler::Task, English(LevelMessage::TrainerGreeting));
    RunGameSeconds(2.05);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(PanelTitle(), "Hello Trainee!");
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);

    RunGameSeconds(c.delay - 2.05 - 0.1);
    EXPECT_FALSE(ActiveAt("/InstructionGroup")) << "nothing before the delay";
    RunGameSeconds(0.11);
    EXPECT_TRUE(ActiveAt("/InstructionGroup"));
    EXPECT_EQ(Invoking("CheckForHeadLight"), c.headlight);
    if (c.headlight) {
      EXPECT_EQ(SceneHandler::Task, English(LevelMessage::TurnOnHeadLight));
      ExpectHandAt("/InstructionGroup/FlashLight");
      EXPECT_EQ(PlayerPrefs::GetInt("FlashInstructionShown"), 1);
    } else {
      EXPECT_TRUE(Invoking("CheckForStart"));
      EXPECT_EQ(SceneHandler::Task, English(LevelMessage::TrainerGreeting));
      EXPECT_EQ(PlayerPrefs::GetInt("FlashInstructionShown"), c.shown);
    }
  }
}

TEST_F(TutorialTest, HeadlightStepWaitsForTheLightsAndIsShownOnce) {
  LoadLevel(0, 0, 21);
  RunGameSeconds(5.01);
  ASSERT_TRUE(Invoking("CheckForHeadLight"));
  RunGameSeconds(3);
  EXPECT_TRUE(Invoking("CheckForHeadLight")) << "still waiting for the lights";
  EXPECT_FALSE(Invoking("CheckForStart"));

  At("/PlayerBus/HeadLight")->SetActive(true);
  RunGameSeconds(0.5);
  EXPECT_TRUE(Invoking("CheckForStart"));
  EXPECT_FALSE(Invoking("CheckForHeadLight"));
  // The engine step keeps the headlight text on the panel, but the hand moves to the start
  // button: the light switch is done with.
  ExpectHandAt("/InstructionGroup/Start");
  RunGameSeconds(2.01);
  EXPECT_EQ(PanelTitle(), "Alright!");
  EXPECT_EQ(PanelTask(), English(LevelMessage::TurnOnHeadLight));

  // A second play at night goes straight to the engine step.
  LoadLevel(0, 0, 21, PlayerPrefs::GetInt("FlashInstructionShown"));
  RunGameSeconds(5.01);
  EXPECT_TRUE(Invoking("CheckForStart"));
  EXPECT_FALSE(Invoking("CheckForHeadLight"));
}

TEST_F(TutorialTest, ChainRunsEveryStepInOrder) {
  LoadLevel(0, 1, 12);
  RunGameSeconds(5.01);
  ASSERT_TRUE(Invoking("CheckForStart"));
  // The hand starts on the overlay's start button, not on the HUD's control of that name.
  ExpectHandAt("/InstructionGroup/Start");
  ASSERT_GT(glm::length(PivotOnScreen("/InstructionGroup/Start") - PivotOnScreen("/Canvas/Start")), 50.0f);

  struct Step {
    const char* name;
    std::function<void(Bus_Control&, SceneHandler&)> act;
    LevelMessage task;
    const char* title;
    bool titleAtOnce;
    const char* anchor;
    const char* next;
  } steps[] = {
      {"engine started", [](Bus_Control& b, SceneHandler&) { b.EngineControl = true; }, LevelMessage::ShiftToReverse,
       "Great!", false, "/InstructionGroup/Reverse", "CheckForReverse"},
      {"reverse gear", [](Bus_Control& b, SceneHandler&) { b.Reversemode = true; b.Speed = 3; },
       LevelMessage::AccelerateBackwards, "Nice!", false, "/InstructionGroup/Acclerator", "CheckForAccelerator"},
      {"practice zone reached", [](Bus_Control&, SceneHandler& h) { h.InstructionPark1 = true; },
       LevelMessage::BrakeToStop, "Good!", true, "/InstructionGroup/Break", "CheckForBreak"},
      {"bus stopped", [](Bus_Control& b, SceneHandler&) { b.Speed = 0; }, LevelMessage::ShiftToDrive, "Cool!", false,
       "/InstructionGroup/Drive", "CheckForDrive"},
      {"drive gear", [](Bus_Control& b, SceneHandler&) { b.Reversemode = false; b.Drivemode = true; },
       LevelMessage::AccelerateForward, "Great!", false, "/InstructionGroup/Acclerator", "CheckForForward"},
      {"accelerator pressed", [](Bus_Control& b, SceneHandler&) { b.racePressed = true; },
       LevelMessage::SteerToParking, "Nice!", false, "/Canvas/WheelPanel/Steer", "CheckForSteer"},
      {"parking zone reached", [](Bus_Control&, SceneHandler& h) { h.InstructionPark2 = true; },
       LevelMessage::BrakeOnPoint, "Voila!", true, "/InstructionGroup/Parking", "CheckForPark"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const std::string before = SceneHandler::Task;
    RunGameSeconds(1);
    EXPECT_EQ(SceneHandler::Task, before) << "nothing moves on before the player acts";
    s.act(*bus(), *director());
    RunGameSeconds(0.5);
    EXPECT_EQ(SceneHandler::Task, English(s.task));
    ExpectHandAt(s.anchor);
    EXPECT_TRUE(Invoking(s.next));
    if (s.titleAtOnce)
      Frames(1);
    else
      RunGameSeconds(2.01);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(PanelTitle(), s.title);
    EXPECT_EQ(PanelTask(), English(s.task));
  }

  director()->InstructionPark3 = true;
  RunGameSeconds(0.5);
  EXPECT_FALSE(ActiveAt("/InstructionGroup/HandObject"));
  for (const char* check : {"CheckForStart", "CheckForReverse", "CheckForAccelerator", "CheckForBreak", "CheckForDrive",
                            "CheckForForward", "CheckForSteer", "CheckForPark"})
    EXPECT_FALSE(Invoking(check)) << check;
  EXPECT_EQ(SceneHandler::Task, English(LevelMessage::BrakeOnPoint)) << "the last check sets no message";
}

TEST_F(TutorialTest, StoppingInThePracticeZoneOpensTheWayToTheParkingSpot) {
  LoadLevel(0, 1, 12);
  RunGameSeconds(5.01);
  Bus_Control& b = *bus();
  b.EngineControl = b.Reversemode = true;
  director()->InstructionPark1 = true;
  b.Speed = 4;
  RunGameSeconds(1.6);  // start, reverse and accelerator steps: 0 + 0.5 + 0.5 s
  ASSERT_TRUE(Invoking("CheckForBreak"));
  At("/InstructionGroup/HandObject")->SetActive(false);  // whatever hid it, the step shows it again
  b.Speed = 0;
  RunGameSeconds(0.5);
  ASSERT_EQ(SceneHandler::Task, English(LevelMessage::ShiftToDrive));
  for (Object* marker : At("/Positions")->Children())
    EXPECT_EQ(marker->activeSelf(), marker->name() == "StartParking") << marker->name();
  EXPECT_EQ(RouteTarget(), At("/Positions/StartParking"));
  EXPECT_TRUE(At("/Positions/S0L0Final")->GetComponent<MapMarker>()->isActive);
  EXPECT_TRUE(ActiveAt("/InstructionGroup/HandObject"));
  ExpectHandAt("/InstructionGroup/Drive");
}

TEST_F(TutorialTest, SlowMotionStretchesEveryPollToSixAndAQuarterRealSeconds) {
  LoadLevel(0, 1, 12);
  // Engine running and reverse engaged before the engine step: each step passes at its first
  // poll. The greeting's panel has slowed the game to 8 % by then.
  bus()->EngineControl = true;
  bus()->Reversemode = true;
  RunGameSeconds(4.9);
  ASSERT_FLOAT_EQ(engine.time().timeScale(), 0.08f);
  const int toReverseStep = FramesUntil([&] { return SceneHandler::Task == English(LevelMessage::ShiftToReverse); });
  ASSERT_GT(toReverseStep, 0);
  // StartInstructions at 5 s, then the 0 s check at the next frame's scheduled calls.
  const int toAcceleratorStep =
      FramesUntil([&] { return SceneHandler::Task == English(LevelMessage::AccelerateBackwards); });
  // 0.5 game seconds at 8 % is 6.25 real seconds: 375 frames of 1/60 s.
  EXPECT_NEAR(toAcceleratorStep, 375, 1);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);

  // Back at full speed (the scene's resume control) a poll is half a real second.
  director()->ResumeTimeScale();
  director()->InstructionPark1 = true;
  const int toBrakeStep = FramesUntil([&] { return SceneHandler::Task == English(LevelMessage::BrakeToStop); });
  EXPECT_LE(toBrakeStep, 31);
}

TEST_F(TutorialTest, EngineAlreadyRunningSkipsToTheReverseStepAtOnce) {
  LoadLevel(0, 1, 12);
  bus()->EngineControl = true;
  RunGameSeconds(4.99);
  EXPECT_EQ(SceneHandler::Task, English(LevelMessage::TrainerGreeting));
  const int frames = FramesUntil([&] { return SceneHandler::Task == English(LevelMessage::ShiftToReverse); }, 100);
  // 0.01 game s at 8 % is 7.5 frames to the entry, then one more for its 0 s check.
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 10);
}

TEST_F(TutorialTest, NightLevelHeadlightStepOnlyRemovesTheOverlay) {
  LoadLevel(1, 0, 21);
  EXPECT_TRUE(ActiveAt("/InstructionGroup"));
  EXPECT_EQ(SceneHandler::Task, English(LevelMessage::TurnOnHeadLight));
  ExpectHandAt("/InstructionGroup/FlashLight");
  EXPECT_EQ(PlayerPrefs::GetInt("FlashInstructionShown"), 1);
  RunGameSeconds(2.01);
  EXPECT_EQ(PanelTitle(), "Alright!");

  At("/PlayerBus/HeadLight")->SetActive(true);
  RunGameSeconds(0.5);
  EXPECT_FALSE(ActiveAt("/InstructionGroup"));
  RunGameSeconds(5);
  EXPECT_FALSE(Invoking("CheckForHeadLight2"));
  EXPECT_FALSE(Invoking("CheckForStart"));
  EXPECT_FALSE(Invoking("StartInstructions"));
  EXPECT_TRUE(PanelShown()) << "the panel stays until something hides it";
}

TEST_F(TutorialTest, PickupLevelAtNightShowsThePickupTaskUnderTheHeadlightTitle) {
  LoadLevel(2, 0, 21);
  RunGameSeconds(2.01);
  EXPECT_EQ(PanelTitle(), "Alright!");
  EXPECT_EQ(PanelTask(), English(LevelMessage::PickupFirstPassengers));
  ExpectHandAt("/InstructionGroup/FlashLight");
}

TEST_F(TutorialTest, HandLandsOnAnAnchorOfAnotherCanvasOnEveryScreen) {
  LoadLevel(1, 1, 12);  // a day level: the overlay stays as the scene has it
  Object* hand = At("/InstructionGroup/HandObject");
  Object* steer = At("/Canvas/WheelPanel/Steer");
  for (Vec2 screen : {Vec2(1280, 720), Vec2(2340, 1080), Vec2(2048, 1536)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    input->SetScreenSize(screen);
    ASSERT_TRUE(PointHandAt(*hand, *steer));
    const Vec2 got = HandOnScreen(), want = PivotOnScreen("/Canvas/WheelPanel/Steer");
    EXPECT_NEAR(got.x, want.x, 0.05f);
    EXPECT_NEAR(got.y, want.y, 0.05f);
    EXPECT_NEAR(hand->eulerAngles().z, 15, 1e-3);
    EXPECT_FLOAT_EQ(hand->localScale().x, 1.2f);
  }
}

TEST_F(TutorialTest, MissingAnchorLeavesTheHandAndTheChainGoesOn) {
  LoadLevel(0, 1, 12);
  RunGameSeconds(5.01);
  engine.Destroy(At("/InstructionGroup/Reverse"));
  Frames(1);
  const Vec2 before = HandOnScreen();
  bus()->EngineControl = true;
  RunGameSeconds(0.5);
  EXPECT_EQ(SceneHandler::Task, English(LevelMessage::ShiftToReverse));
  EXPECT_NEAR(glm::length(HandOnScreen() - before), 0, 0.05f);
  EXPECT_TRUE(Invoking("CheckForReverse"));
  EXPECT_TRUE(Log::Contains("no hand anchor named \"Reverse\""));
}

}  // namespace
}  // namespace ks::pt

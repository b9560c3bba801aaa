// Missions and messages during a level: the instruction panel's delayed sequence and slow
// motion, the task notification, the headlight check, and the rewarded-video hooks.
#include <climits>
#include <functional>
#include <utility>

#include "engine/core/log.h"
#include "game/progress/my_data.h"
#include "level_fixture.h"

namespace ks::test {
namespace {

// Runs one call inside a frame's updates, as the tutorial's scheduled checks do.
class CallInUpdate : public Component {
  KS_COMPONENT(CallInUpdate, Component)
public:
  // Set by the test; empty when there is nothing to run.
  std::function<void()> call;
  // The member is cleared before the call is made, so each call runs once, and a call may store a
  // follow-up for the next frame without having it wiped.
  void Update() override {
    if (auto f = std::exchange(call, nullptr)) f();
  }
};
void CallInUpdate::Reflect(ClassBuilder<CallInUpdate>&) {}
KS_DEFINE_COMPONENT(CallInUpdate)

class MissionsTest : public LevelTest {
protected:
  Object* Panel() { return At("/PopUpNotification/InstructionAssistant"); }
};

// The task changes between the request and the showing, and the panel must show the later one: the
// title is fixed by the request, the task is read when the panel opens.
TEST_F(MissionsTest, InstructionShowsAfterTwoGameSecondsWithTheTaskOfThatMoment) {
  LoadStage(1, 0);
  SceneHandler* h = director();
  SceneHandler::Task = "first";
  h->ShowSmallInstruction("Great!");
  SceneHandler::Task = "second";
  // Stops just short of the two-second delay; the 0.05 s below completes it.
  RunGameSeconds(1.95);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1);
  RunGameSeconds(0.05);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(TextAt("/PopUpNotification/InstructionAssistant/#1"), "second");
  EXPECT_EQ(TextAt("/PopUpNotification/InstructionAssistant/#2"), "Great!");
  EXPECT_TRUE(At("/PopUpNotification/InstructionAssistant/#1")->GetComponent<fake::AutoType>()->enabled());
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);
  EXPECT_FALSE(bus()->GetComponent<fake::VehicleEngineAudio>()->enabled());

  h->HideSmallInstruction();
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FALSE(At("/PopUpNotification/InstructionAssistant/#1")->GetComponent<fake::AutoType>()->enabled());
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);  // hiding leaves the slow motion
}

TEST_F(MissionsTest, ALaterInstructionReplacesAPendingOne) {
  LoadStage(1, 0);
  SceneHandler* h = director();
  h->ShowSmallInstruction("Nice!");
  RunGameSeconds(1);
  h->ShowSmallInstruction("Cool!");
  // Now 2.5 s after the first request but only 1.5 s after the second. A pending first instruction
  // would be visible, and the second needs another 0.5 s.
  RunGameSeconds(1.5);  // the first would have shown by now
  EXPECT_FALSE(Panel()->activeSelf());
  RunGameSeconds(0.5);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(TextAt("/PopUpNotification/InstructionAssistant/#2"), "Cool!");
}

TEST_F(MissionsTest, InstructionWaitsInGameTimeSoSlowMotionStretchesIt) {
  LoadStage(1, 0);
  SceneHandler* h = director();
  auto* caller = engine.CreateObject("Caller")->AddComponent<CallInUpdate>();
  Frames(1);
  // The request is made from inside an update, where a zero delay could otherwise be mistaken for
  // showing at once. The first frame makes the call, the second shows the panel.
  caller->call = [h] { h->ShowSmallInstruction("Nice!", 0); };
  Frames(1);
  EXPECT_FALSE(Panel()->activeSelf());  // no delay still means the next frame
  Frames(1);
  EXPECT_TRUE(Panel()->activeSelf());
  h->HideSmallInstruction();

  // Hiding left the time scale at 0.08, so this wait of two game seconds takes 25 real ones. The
  // tolerance is one frame of 1/60 s plus rounding.
  h->ShowSmallInstruction("Good!");
  const double realStart = engine.time().realtimeExact();
  while (!Panel()->activeSelf()) Frames(1);
  EXPECT_NEAR(engine.time().realtimeExact() - realStart, 25.0, 1.0 / 60 + 1e-6);  // 2 / 0.08
}

// While the pause screen is active the call must leave the time scale alone; it is not remembered
// either, so the test calls again after the screen closes.
TEST_F(MissionsTest, ResumeTimeScaleWaitsForThePauseScreen) {
  LoadStage(1, 0);
  SceneHandler* h = director();
  engine.time().SetTimeScale(0.08f);
  At("/UI/PauseCanvas")->SetActive(true);
  h->ResumeTimeScale();
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);
  At("/UI/PauseCanvas")->SetActive(false);
  h->ResumeTimeScale();
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1);
}

TEST_F(MissionsTest, NotificationsShowAndHideWithTheirTypewriter) {
  LoadStage(3, 2);
  SceneHandler* h = director();
  // The start of a regular level has already opened the notification, so it is hidden first;
  // otherwise the show call below would have nothing to prove.
  h->HideSmallNotification();
  EXPECT_FALSE(ActiveAt("/PopUpNotification/#0"));
  EXPECT_FALSE(At("/PopUpNotification/#0/#2")->GetComponent<fake::AutoType>()->enabled());
  h->ShowDropNotification();
  EXPECT_TRUE(ActiveAt("/PopUpNotification/#0"));
  EXPECT_EQ(TextAt("/PopUpNotification/#0/#1"), "Hello Chief!");
  EXPECT_EQ(TextAt("/PopUpNotification/#0/#2"), "Drop the Passangers at the nearby Bus Stop");
  EXPECT_TRUE(At("/PopUpNotification/#0/#2")->GetComponent<fake::AutoType>()->enabled());
}

// A "Time" of 0 follows the device clock, 1 forces day and 2 forces night. The last case repeats
// the first with the shown flag set, so only that flag can make the difference.
TEST_F(MissionsTest, HeadlightInstructionOnlyInTheDarkAndOnlyOnce) {
  struct Case {
    const char* name;
    int time, hour, shown;
    bool want;
  } cases[] = {
      {"automatic at night", 0, 21, 0, true},
      {"automatic by day", 0, 12, 0, false},
      {"forced night at noon", 2, 12, 0, true},
      {"forced day at night", 1, 21, 0, false},
      {"already shown", 0, 21, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::SetInt("Time", c.time);
    PlayerPrefs::SetInt("FlashInstructionShown", c.shown);
    engine.device().SetClock(DateTime{2024, 1, 2, c.hour, 0, 0});
    // The log line is the only sign of the instruction that is checked, so lines from the previous
    // case must go first.
    Log::Clear();
    LoadStage(0, 1);
    EXPECT_EQ(Log::Contains("headlight instruction"), c.want);
  }
}

TEST_F(MissionsTest, PetrolPumpFillsToAHundred) {
  LoadStage(2, 0);
  director()->OnPetrolPump();
  // Stage 2 starts with 150 + 2 = 152, so a reading of 100 shows that the pump sets a fixed amount
  // instead of adding to the fuel.
  EXPECT_FLOAT_EQ(bus()->fuel, 100);
}

// Follows the whole chain: the request starts a probe and locks the button, the finished probe
// unlocks it and asks for the video, and the video's outcome reaches the director through the
// method named in RewardAction.
TEST_F(MissionsTest, WatchedRewardPaysAHundredThroughTheRewardAction) {
  LoadStage(1, 0);
  PlayerPrefs::SetInt("TotalCash", 250);
  SceneHandler* h = director();
  Object* button = At("/UI/WatchVideo");
  h->ShowRewardedAd(button);
  EXPECT_TRUE(button->Find("LoadingBar")->activeSelf());
  EXPECT_FALSE(button->GetComponent<fake::Button>()->interactable);
  // An assertion, because the next line indexes the list and must not run if it is empty.
  ASSERT_EQ(platform->probes.size(), 1u);
  EXPECT_EQ(platform->probes[0], h->ConnectionProbeAddress);

  // The fake only marks the probe as done; the director notices it in the following frame.
  platform->FinishProbe(true);
  Frames(1);
  EXPECT_FALSE(button->Find("LoadingBar")->activeSelf());
  EXPECT_TRUE(button->GetComponent<fake::Button>()->interactable);
  EXPECT_EQ(ads()->Count("ShowWrapperRewardedVideo"), 1);
  ads()->FinishVideo(true);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 350);
  EXPECT_FALSE(ActiveAt("/UI/AdFailed"));

  // A video that was not watched pays nothing, so the cash stays at 250 + 100 = 350, and the
  // failure panel opens.
  ads()->FinishVideo(false);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 350);
  EXPECT_TRUE(ActiveAt("/UI/AdFailed"));
}

TEST_F(MissionsTest, RewardSaturatesAtTheLargestCash) {
  LoadStage(1, 0);
  // Only 40 below the limit, so adding 100 directly would overflow a signed int, which is
  // undefined in C++. The sum has to be clamped.
  PlayerPrefs::SetInt("TotalCash", INT_MAX - 40);
  director()->RewardAssign(true);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), INT_MAX);
}

TEST_F(MissionsTest, NoConnectionShowsTheFailurePanelAndRestoresTheButton) {
  LoadStage(1, 0);
  Object* button = At("/UI/WatchVideo");
  director()->ShowRewardedAd(button);
  // A failed probe ends the request before the coordinator is asked, but the button must still be
  // released so the player can try again.
  platform->FinishProbe(false);
  Frames(1);
  EXPECT_TRUE(ActiveAt("/UI/AdFailed"));
  EXPECT_TRUE(button->GetComponent<fake::Button>()->interactable);
  EXPECT_EQ(ads()->Count("ShowWrapperRewardedVideo"), 0);
}

// A new instruction stops the wait for the probe. The button is checked before any frame runs, so
// it has to be restored within the instruction call itself.
TEST_F(MissionsTest, AnInstructionDropsARunningProbeButHandsTheButtonBack) {
  LoadStage(1, 0);
  Object* button = At("/UI/WatchVideo");
  SceneHandler* h = director();
  h->ShowRewardedAd(button);
  h->ShowSmallInstruction("Now!");
  EXPECT_TRUE(button->GetComponent<fake::Button>()->interactable);
  EXPECT_FALSE(button->Find("LoadingBar")->activeSelf());
  // The probe succeeds after it was dropped. Its result must be ignored, with neither a video nor
  // a failure panel.
  platform->FinishProbe(true);
  RunGameSeconds(2);
  EXPECT_EQ(ads()->Count("ShowWrapperRewardedVideo"), 0);
  EXPECT_FALSE(ActiveAt("/UI/AdFailed"));
}

TEST_F(MissionsTest, RecoveryRewardClosesTheBreakdownAndRenewsTheBus) {
  LoadStage(1, 0);
  SceneHandler* h = director();
  Object* damaged = engine.CreateObject("DamagedCanvas");
  damaged->SetTag("DamagedCanvas");
  // Replaces the default receiver, so the outcome goes to the recovery reward and not to the cash
  // reward.
  h->RewardAction = "SOSRewardAssign";
  // A request without a button is allowed; there is then nothing to lock or restore.
  h->ShowRewardedAd(nullptr);
  platform->FinishProbe(true);
  Frames(1);

  // An unwatched video changes nothing: the recovery options stay open and the bus is not renewed,
  // so the player can still choose.
  ads()->FinishVideo(false);
  EXPECT_TRUE(ActiveAt("/PopUpNotification/#5"));
  EXPECT_EQ(engine.FindObjectOfType<fake::GeneralGameHandler>()->renewed, 0);

  ads()->FinishVideo(true);
  Frames(1);
  EXPECT_EQ(engine.FindWithTag("DamagedCanvas"), nullptr);
  EXPECT_FALSE(ActiveAt("/PopUpNotification/#5"));
  EXPECT_EQ(engine.FindObjectOfType<fake::GeneralGameHandler>()->renewed, 1);
  // Unlike the cash reward, the recovery reward leaves the failure panel closed although one video
  // was refused.
  EXPECT_FALSE(ActiveAt("/UI/AdFailed"));
}

TEST_F(MissionsTest, ARewardActionThatNamesNoReceiverDropsTheResult) {
  LoadStage(1, 0);
  PlayerPrefs::SetInt("TotalCash", 10);
  SceneHandler* h = director();
  // The names are a real method that takes no reward, the field itself, and something that does
  // not exist. Being a member of the director is not enough to be called as a receiver.
  for (const char* bad : {"LevelComplete", "RewardAction", "NoSuchThing"}) {
    h->RewardAction = bad;
    h->CallRewardAction(true);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 10);
  EXPECT_FALSE(h->LevelCompleteShown);
}

TEST_F(MissionsTest, WithoutTheAdCoordinatorAdCallsDoNothingButLogOnce) {
  // Must come before the load, because the scene is built from the config.
  config.withAdManager = false;
  LoadStage(1, 0);
  SceneHandler* h = director();
  h->ShowRewardedAd(nullptr);
  platform->FinishProbe(true);
  Frames(1);
  h->LevelComplete();
  // Gives the delayed steps of the level's end time to run, so that their ad calls also meet the
  // absent coordinator.
  RunGameSeconds(3);
  int lines = 0;
  // Each comparison adds 0 or 1. The rewarded request and the level's end both need the
  // coordinator, yet only one line may appear.
  for (const auto& l : Log::Lines()) lines += l.text.find("no ad coordinator") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace ks::test

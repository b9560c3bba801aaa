// The passenger trip through the real stop prefabs and the player's bus: the stop check, the
// half-second delay, the animation at the door anchors, the hand-back at the clip's end event,
// the drop that completes the level or hands on to another pick-up, and the camera views.
#include <cmath>

#include "engine/anim/clip.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/world/navigation_debuger.h"
#include "game/world/pickup_animation.h"
#include "tests/game/passengers/passenger_fixture.h"

namespace ks::passtest {
namespace {

// Puts the bus at a real stop and follows the trip from the trigger through the animation to the
// hand-back of control. Begin() builds the level and starts the engine, UntilTriggered() waits for
// the stop's guard and UntilHandBack() waits for the HUD. They must run in that order: the HUD is
// also up before the stop triggers, so waiting for it first would end at once. Times are game
// seconds, with tolerances built from the length of a frame, since a change is noticed at the next
// step.
constexpr double kFrame = 0.02;

class Trip : public PassengerLevel {
protected:
  // The level with the engine running (the player starts it before driving off).
  void Begin(const Vec3& busAt = {0, 0.05f, 0}) {
    Build(busAt);
    // A fatal failure in Build() does not leave this function by itself, and bc must not be used
    // after one.
    if (HasFatalFailure()) return;
    bc->Enginekey(true);
    ASSERT_TRUE(bc->EngineControl);
  }
  // When the clip's last event (the end handler) fires, seconds after the clip starts.
  double EndEvent(const char* clip) {
    std::string error;
    std::shared_ptr<AnimationClip> c = engine.assets().Get<AnimationClip>(clip, &error);
    EXPECT_TRUE(c) << error;
    // Relies on the end handler being the last entry of the event list. A missing clip or one
    // without events gives 0.
    return c && !c->events.empty() ? c->events.back().time : 0;
  }
  // Runs until the stop's guard is set; the game time it happened.
  double UntilTriggered(PickUpPessangers* stop, bool pick) {
    // The two kinds of stop keep separate guards: AnimDone for a pick-up, Anim2Done for a drop. A
    // timeout is recorded as a failure, but the time is still returned and the test runs on.
    EXPECT_TRUE(RunUntil([&] { return pick ? stop->AnimDone : stop->Anim2Done; }, 2)) << "the stop never triggered";
    return now();
  }
  // Runs until the HUD is back (the hand-back); the game time it happened.
  double UntilHandBack(double limit = 10) {
    // Works once the stop has hidden the HUD, so call it after UntilTriggered().
    EXPECT_TRUE(RunUntil([&] { return hud->activeSelf(); }, limit)) << "control never came back";
    return now();
  }
  bool TaskShown() { return engine.Find("PopUpNotification")->GetChild(0)->activeSelf(); }
  // Hiding the task first is what gives a later TaskShown() its meaning: if it is up again, the
  // hand-back has shown it.
  void HideTask() { engine.Find("PopUpNotification")->GetChild(0)->SetActive(false); }

  static constexpr const char* kDropTask = "Drop the Passangers at the nearby Bus Stop";
};

TEST_F(Trip, BoardingRunsOnItsTimesAndHandsBackAtTheClipsEnd) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* pick = MakeStop("PickStop", "BusStop", {0, 0, 0}, true);
  // The pick-up stands where the bus is and is active, so it triggers without driving. The drop
  // waits inactive 150 units on, which lets the test see it being revealed.
  Object* drop = MakeStop("DropStop", "BusStopDrop", {0, 0, 150}, false);
  ASSERT_TRUE(pick && drop);
  PickUpPessangers* stop = StopOf(pick);
  ASSERT_NE(stop, nullptr);
  stop->NextDestination = drop;
  HideTask();

  const double triggered = UntilTriggered(stop, true);
  EXPECT_FALSE(hud->activeSelf()) << "the HUD is hidden at the stop";
  EXPECT_TRUE(bc->SystemPause);
  EXPECT_TRUE(drop->activeSelf()) << "the drop stop is revealed at once";
  ASSERT_TRUE(NavigationDebuger::Instance);
  EXPECT_EQ(NavigationDebuger::Instance->Target.get(), drop) << "the route leads to the drop stop";
  EXPECT_EQ(stop->CollidingObject.get(), bus);
  EXPECT_EQ(Animation(), nullptr);
  EXPECT_TRUE(pick->activeSelf());

  ASSERT_TRUE(RunUntil([&] { return Animation() != nullptr; }, 1));
  // Half a second, give or take one frame, because the animation is looked for once a frame; the
  // tiny extra absorbs rounding.
  EXPECT_NEAR(now() - triggered, 0.5, kFrame + 1e-6) << "the animation follows half a second later";
  Object* anim = Animation();
  EXPECT_EQ(anim->name(), "PassengerBoarding");
  EXPECT_EQ(anim->parent(), nullptr) << "a root object, not riding on the bus";
  // The anchors are found by position among the bus's children: PickupAnchor is the last and
  // DropAnchor the one before it. A child added behind them would break this lookup, which the
  // name check reports.
  Object* anchor = bus->GetChild(bus->childCount() - 1);
  EXPECT_EQ(anchor->name(), "PickupAnchor");
  EXPECT_LT(glm::distance(anim->position(), anchor->position()), 1e-3f);
  EXPECT_FALSE(chaseView->activeSelf()) << "the game's view is off while the passengers board";
  EXPECT_FALSE(pick->activeSelf()) << "the stop disappears";
  // The animation takes the controls in its own first frame, so one step has to pass before they
  // are read.
  Step();
  EXPECT_FALSE(bc->controls) << "the animation holds the driver's controls";

  // Takes off the step just run, which gives the time at which the animation was first seen.
  const double placed = now() - kFrame;
  const double back = UntilHandBack();
  // Two frames of slack, as both the start and the end of the animation are seen at frame steps.
  EXPECT_NEAR(back - placed, EndEvent("PassengerBoarding"), 2 * kFrame + 1e-6) << "at the clip's end event";
  EXPECT_TRUE(chaseView->activeSelf());
  EXPECT_FALSE(farView->activeSelf());
  EXPECT_FALSE(cockpitView->activeSelf());
  EXPECT_FALSE(bc->SystemPause);
  EXPECT_EQ(SceneHandler::Task, kDropTask);
  EXPECT_TRUE(TaskShown()) << "the drop task is shown";
  EXPECT_FALSE(GeneralGameHandler::ReEnableBus) << "acted on and cleared";
  Step();
  EXPECT_EQ(Animation(), nullptr) << "the animation is removed";
  EXPECT_TRUE(bc->controls) << "the running engine's controls come back";
  EXPECT_FALSE(bc->reversePressed);
  EXPECT_FALSE(sh->LevelCompleteShown);

  // Standing on in the gone stop triggers nothing more.
  Seconds(1);
  EXPECT_EQ(Animation(), nullptr);
  EXPECT_TRUE(hud->activeSelf());
}

TEST_F(Trip, TheLastDropCompletesTheLevelAndTheBusStaysFrozen) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* drop = MakeStop("DropStop", "BusStopDrop", {0, 0, 0}, true);
  ASSERT_NE(drop, nullptr);
  PickUpPessangers* stop = StopOf(drop);
  // Set on purpose: a drop without a NextPickupLocation has to clear it, or the level would count
  // as having another trip to come.
  SceneHandler::TwoTimesPassengersPick = true;  // left over from an earlier trip

  UntilTriggered(stop, false);
  EXPECT_FALSE(SceneHandler::TwoTimesPassengersPick) << "a drop without a further pick-up is the last";
  EXPECT_TRUE(bc->SystemPause);
  ASSERT_TRUE(RunUntil([&] { return Animation() != nullptr; }, 1));
  Object* anim = Animation();
  EXPECT_EQ(anim->name(), "PassengerBusStationOut");
  Object* anchor = bus->GetChild(bus->childCount() - 2);
  EXPECT_EQ(anchor->name(), "DropAnchor");
  EXPECT_LT(glm::distance(anim->position(), anchor->position()), 1e-3f);

  UntilHandBack();
  // Read before another step, so the completion has to come in the very frame in which the HUD
  // returns.
  EXPECT_TRUE(sh->LevelCompleteShown) << "the level completes in the frame of the hand-back";
  EXPECT_FALSE(GeneralGameHandler::ShowLevelComplete);
  Step();
  EXPECT_EQ(Animation(), nullptr);
  // The completion froze the bus in the same frame, before the animation went: removing the
  // animation must not give the controls back.
  EXPECT_FALSE(bc->controls);
  EXPECT_TRUE(bc->SolidBrake);
}

TEST_F(Trip, ADropThatHandsOnToAnotherPickUpDoesNotCompleteTheLevel) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* drop = MakeStop("DropStop", "BusStopDrop", {0, 0, 0}, true);
  Object* again = MakeStop("SecondPick", "BusStop", {0, 0, 150}, false);
  Object* last = MakeStop("LastDrop", "BusStopDrop", {0, 0, 300}, false);
  ASSERT_TRUE(drop && again && last);
  // Links a chain of drop, second pick-up and last drop. The first link keeps the level going
  // after the drop, and the second gives the new pick-up its destination.
  StopOf(drop)->NextPickupLocation = again;
  StopOf(again)->NextDestination = last;

  UntilTriggered(StopOf(drop), false);
  EXPECT_TRUE(SceneHandler::TwoTimesPassengersPick);
  EXPECT_TRUE(again->activeSelf()) << "the next pick-up is visible at once";
  UntilHandBack();
  // Leaves a second for a late completion to show itself before the flags are read.
  Seconds(1);
  EXPECT_FALSE(sh->LevelCompleteShown);
  EXPECT_FALSE(bc->SystemPause);
  EXPECT_TRUE(bc->controls);

  // The task is hidden again, so the later check proves that the second boarding has shown it.
  HideTask();
  PutBus({0, 0.05f, 150});
  UntilTriggered(StopOf(again), true);
  EXPECT_TRUE(last->activeSelf());
  UntilHandBack();
  EXPECT_TRUE(TaskShown()) << "after the second boarding the drop task is shown again";
  EXPECT_EQ(SceneHandler::Task, kDropTask);
  EXPECT_FALSE(sh->LevelCompleteShown);
}

// The outcome follows the animation's name, not the stop's kind.
struct NameCase {
  const char* name;
  bool pickStop;
  const char* animation;
  bool completes;
};

class NameRule : public Trip, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameRule, OnlyALeavingAnimationCompletes) {
  const NameCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* stopObject = MakeStop("Stop", c.pickStop ? "BusStop" : "BusStopDrop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);
  PickUpPessangers* stop = StopOf(stopObject);
  // Replaces the prefab's own animation with that of the opposite kind, which separates the rule
  // about the name from the kind of stop.
  stop->PassangerPickAnimation = Load(c.animation);
  HideTask();
  // The guard still follows the kind of stop, although the outcome checked below follows the
  // animation.
  UntilTriggered(stop, c.pickStop);
  UntilHandBack();
  Step();
  EXPECT_EQ(sh->LevelCompleteShown, c.completes);
  EXPECT_EQ(TaskShown(), !c.completes) << "boarding shows the drop task";
}

// Both cases are crossed: a drop stop that plays a boarding leaves the level open and shows the
// drop task, and a pick-up stop that plays a leaving completes it.
INSTANTIATE_TEST_SUITE_P(Stops, NameRule,
                         ::testing::Values(NameCase{"DropStopWithBoarding", false, "PassengerBoarding", false},
                                           NameCase{"PickStopWithLeaving", true, "PassengerBusStationOut", true}),
                         [](const auto& i) { return std::string(i.param.name); });

// Which view the stop switches off and the hand-back switches on, by SceneHandler.CamNum.
struct ViewCase {
  int camNum;
  bool chase, cockpit, far;  // the views shown before the stop and after the hand-back
  bool dashboard;            // the HUD's dashboard after the hand-back
};

class Views : public Trip, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(Views, TheActiveViewGoesAndComesBack) {
  const ViewCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Begin());
  auto* controls = hud->GetComponent<CanvasControlls>();
  // Views 0 to 2 are switched on through the HUD's own control. For any other number the view
  // already shown stays, and CamNum alone is set afterwards.
  if (c.camNum >= 0 && c.camNum <= 2) controls->EnableCamera(c.camNum);
  SceneHandler::CamNum = c.camNum;
  Object* dash = hud->Find("DashBoard");
  Object* stopObject = MakeStop("Stop", "BusStop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);

  UntilTriggered(StopOf(stopObject), true);
  ASSERT_TRUE(RunUntil([&] { return Animation() != nullptr; }, 1));
  const bool outOfRange = c.camNum < 0 || c.camNum > 2;
  // A valid number has its view switched off during the animation: for 1 the cockpit is hidden.
  // For 5 no view matches, so the chase view stays on throughout.
  EXPECT_EQ(chaseView->activeSelf(), c.chase && outOfRange);
  EXPECT_EQ(cockpitView->activeSelf(), c.cockpit && outOfRange);
  EXPECT_EQ(farView->activeSelf(), c.far && outOfRange);

  UntilHandBack();
  EXPECT_EQ(chaseView->activeSelf(), c.chase);
  EXPECT_EQ(cockpitView->activeSelf(), c.cockpit);
  EXPECT_EQ(farView->activeSelf(), c.far);
  EXPECT_EQ(dash->activeSelf(), c.dashboard);
  EXPECT_FALSE(bc->SystemPause) << "the pause flag is restored whatever the view";
}

INSTANTIATE_TEST_SUITE_P(Stops, Views,
                         ::testing::Values(ViewCase{0, true, false, false, false}, ViewCase{1, false, true, false, true},
                                           ViewCase{2, false, false, true, false}, ViewCase{5, true, false, false, false}),
                         [](const auto& i) { return "CamNum" + std::to_string(i.param.camNum); });

TEST_F(Trip, ABusThatDrivesThroughTriggersNothingAndOneThatStopsTriggersAtItsFirstStandstill) {
  ASSERT_NO_FATAL_FAILURE(Begin({0, 0.05f, -60}));
  Object* stopObject = MakeStop("Stop", "BusStop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);
  PickUpPessangers* stop = StopOf(stopObject);

  // Through the bay at speed.
  bc->racePressed = true;
  // At z = 30 the bus has left the bay around z = 0 behind it, and the guard must still be clear.
  ASSERT_TRUE(RunUntil([&] { return bus->position().z > 30; }, 30)) << "the bus never got through";
  EXPECT_FALSE(stop->AnimDone);
  EXPECT_TRUE(hud->activeSelf());

  // Back before the bay, then into it and a stop inside.
  bc->racePressed = false;
  PutBus({0, 0.05f, -40});
  // Lets the bus settle after being moved before it drives off again.
  Seconds(0.5);
  bc->racePressed = true;
  ASSERT_TRUE(RunUntil([&] { return bus->position().z > -6; }, 30)) << "the bus never reached the bay";
  EXPECT_GT(bc->Speed, 1) << "it arrives at speed";
  bc->racePressed = false;
  bc->reversePressed = true;  // the brake, in drive
  bool standstill = false;
  for (int i = 0; i < 500 && !standstill; ++i) {
    Step();
    standstill = bc->Parked && bc->Speed == 0;
    // Compared in each frame of the braking, so the stop may trigger neither while the bus still
    // rolls nor a frame after it is parked at speed 0.
    EXPECT_EQ(stop->AnimDone, standstill) << "at " << now() << " s, speed " << bc->Speed;
  }
  EXPECT_TRUE(standstill);
  EXPECT_LT(std::abs(bus->position().z), 7) << "it stopped inside the bay";
}

TEST_F(Trip, ABusThatCameInWithItsEngineOffGetsNoLiveControlsBack) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  // Begin() has started the engine, so it is switched off here, before the stop exists and can
  // trigger.
  bc->Enginekey(false);  // coasted in with the key off
  Object* stopObject = MakeStop("Stop", "BusStop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);
  UntilTriggered(StopOf(stopObject), true);
  UntilHandBack();
  Step();
  // The controls say something about the engine once the animation is gone; while it exists it
  // holds them off anyway.
  ASSERT_EQ(Animation(), nullptr);
  EXPECT_FALSE(bc->controls) << "pedals without a running engine would drive the bus silently";
  EXPECT_FALSE(bc->SystemPause);
  bc->Enginekey(true);
  EXPECT_TRUE(bc->controls) << "the key works again after the stop";
}

TEST_F(Trip, AStopShownAgainIsWaitingAgain) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* stopObject = MakeStop("Stop", "BusStop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);
  PickUpPessangers* stop = StopOf(stopObject);
  UntilTriggered(stop, true);
  UntilHandBack();
  Seconds(0.5);
  ASSERT_FALSE(stopObject->activeSelf());
  EXPECT_TRUE(stop->AnimDone) << "the guard holds while the stop is gone";

  stopObject->SetActive(true);  // as the director does for a later level
  EXPECT_FALSE(stop->AnimDone);
  EXPECT_FALSE(stop->Anim2Done);
  // The bus has not moved since the first trip, so clearing the guard is enough to make the stop
  // trigger once more.
  UntilTriggered(stop, true);
  EXPECT_TRUE(bc->SystemPause);
}

TEST_F(Trip, AStopWithoutAnAnimationStillHandsControlBackAndMovesTheTripOn) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  Object* stopObject = MakeStop("Stop", "BusStop", {0, 0, 0}, true);
  ASSERT_NE(stopObject, nullptr);
  PickUpPessangers* stop = StopOf(stopObject);
  // With no animation there is no end event to return control, so the stop itself has to hand back
  // after its delay.
  stop->PassangerPickAnimation = nullptr;
  HideTask();
  UntilTriggered(stop, true);
  const double triggered = now();
  UntilHandBack(2);
  // Accepts 0.50 to 0.54 seconds: the usual half second, plus one frame for the hand-back, with
  // one frame of slack either way.
  EXPECT_NEAR(now() - triggered, 0.5 + kFrame, kFrame + 1e-6);
  EXPECT_FALSE(stopObject->activeSelf());
  EXPECT_TRUE(chaseView->activeSelf());
  EXPECT_FALSE(bc->SystemPause);
  EXPECT_TRUE(TaskShown());
}

TEST_F(Trip, TheOtherEndHandlerOnlyHandsControlBack) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  // Recreates by hand the state a stop leaves behind, HUD hidden and system paused, so the handler
  // can be tested without a stop.
  hud->SetActive(false);
  bc->SystemPause = true;
  Object* anim = engine.CreateObject("Cutscene");
  anim->SetTag("Animation");
  auto* end = anim->AddComponent<OnPickupComplete>();
  Ref<Object> animRef;
  animRef.reset(anim);
  Step();
  // The handler is called by its name as text, the way a clip event reaches it, so the spelling
  // has to match exactly; a false result ends the test.
  ASSERT_TRUE(end->CallOperation("ReturnToLastPostion", Value{}));
  Step();
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(bc->SystemPause);
  // Removed at the end of that frame: read through a reference, which goes null with it.
  EXPECT_TRUE(!animRef || animRef->destroyPending());
  EXPECT_EQ(engine.FindWithTag("Animation"), nullptr);
  Step();
  EXPECT_FALSE(sh->LevelCompleteShown);
  EXPECT_NE(SceneHandler::Task, kDropTask) << "no drop task from this handler";
}

TEST_F(Trip, AFreshLevelInheritsNoHandBackAndNoCompletion) {
  // Both flags are static and outlive a level. They are set before Begin() so that building the
  // level has to clear them; otherwise the new level would start with a hand-back and a
  // completion.
  GeneralGameHandler::ReEnableBus = true;
  GeneralGameHandler::ShowLevelComplete = true;
  ASSERT_NO_FATAL_FAILURE(Begin());
  EXPECT_FALSE(GeneralGameHandler::ReEnableBus);
  EXPECT_FALSE(GeneralGameHandler::ShowLevelComplete);
  EXPECT_FALSE(sh->LevelCompleteShown);
}

}  // namespace
}  // namespace ks::passtest

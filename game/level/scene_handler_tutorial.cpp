// The driving tutorial of stage 0 level 0, and the headlight step that also opens the night
// levels 1 to 3 of stage 0. Each step shows a task on the instruction panel, points the hand
// at the control to use and polls the bus until the player has used it: the step's check
// schedules itself by name every 0.5 s of game time (so the trainer's slow motion stretches
// the polls), and once its condition holds it acts and schedules the next check. Nothing
// else stops a chain: it runs to its last step or until the scene is unloaded.
#include <array>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/hand_pointer.h"
#include "game/level/scene_handler.h"

namespace ks {

namespace {

constexpr float kPoll = 0.5f;  // game seconds between two checks of one step

// What a step waits for.
enum class Until { BusFlag, InPracticeZone, Stopped, InParkingZone };

struct TutorialRow {
  const char* check;  // the operation that polls this row (scheduled by this name)
  Until until;
  const char* busFlag;  // for Until::BusFlag: the Bus_Control field that must be true
  LevelMessage task;
  const char* title;  // English only; other languages show " " (ShowSmallInstruction)
  bool titleAtOnce;   // shown without the usual 2 s delay
  bool opensParking;  // reveals the parking spot and shows the hand again
  const char* anchor;
  const char* next;
};

// The step chain after the engine step, in order. CheckForPark, the last check, only removes
// the hand and is written out below.
enum Row : std::size_t { kStartRow, kReverseRow, kAcceleratorRow, kBreakRow, kDriveRow, kForwardRow, kSteerRow, kRows };

constexpr std::array<TutorialRow, kRows> kSteps = {{
    {"CheckForStart", Until::BusFlag, "EngineControl", LevelMessage::ShiftToReverse, "Great!", false, false,
     "Reverse", "CheckForReverse"},
    {"CheckForReverse", Until::BusFlag, "Reversemode", LevelMessage::AccelerateBackwards, "Nice!", false, false,
     "Acclerator", "CheckForAccelerator"},
    {"CheckForAccelerator", Until::InPracticeZone, nullptr, LevelMessage::BrakeToStop, "Good!", true, false, "Break",
     "CheckForBreak"},
    {"CheckForBreak", Until::Stopped, nullptr, LevelMessage::ShiftToDrive, "Cool!", false, true, "Drive",
     "CheckForDrive"},
    {"CheckForDrive", Until::BusFlag, "Drivemode", LevelMessage::AccelerateForward, "Great!", false, false,
     "Acclerator", "CheckForForward"},
    {"CheckForForward", Until::BusFlag, "racePressed", LevelMessage::SteerToParking, "Nice!", false, false, "Steer",
     "CheckForSteer"},
    {"CheckForSteer", Until::InParkingZone, nullptr, LevelMessage::BrakeOnPoint, "Voila!", true, false, "Parking",
     "CheckForPark"},
}};

}  // namespace

void SceneHandler::ReflectTutorial(ClassBuilder<SceneHandler>& c) {
  using Self = SceneHandler;
  c.Op("HeadLightInstruction", &Self::HeadLightInstruction)
      .Op("CheckForHeadLight", &Self::CheckForHeadLight)
      .Op("CheckForHeadLight2", &Self::CheckForHeadLight2)
      .Op("StartInstructions", &Self::StartInstructions)
      .Op("CheckForStart", &Self::CheckForStart)
      .Op("CheckForReverse", &Self::CheckForReverse)
      .Op("CheckForAccelerator", &Self::CheckForAccelerator)
      .Op("CheckForBreak", &Self::CheckForBreak)
      .Op("CheckForDrive", &Self::CheckForDrive)
      .Op("CheckForForward", &Self::CheckForForward)
      .Op("CheckForSteer", &Self::CheckForSteer)
      .Op("CheckForPark", &Self::CheckForPark);
}

// ---- entry ----------------------------------------------------------------------------------

void SceneHandler::InstructionLevel() {
  SetTaskPerLanguage(LevelMessage::TrainerGreeting);
  ShowSmallInstruction("Hello Trainee!");
  const int time = PlayerPrefs::GetInt("Time", 0);
  if ((time != 0 && time != 2) || PlayerPrefs::GetInt("FlashInstructionShown") != 0)
    Invoke("StartInstructions", 5);
  else if (Night() || time == 2)
    Invoke("HeadLightInstruction", 5);
  else
    Invoke("StartInstructions", 7);  // automatic time in daylight hours
}

// ---- the headlight step -----------------------------------------------------------------------

void SceneHandler::HeadLightInstruction() { HeadLightStep("CheckForHeadLight"); }
void SceneHandler::HeadLightInstruction2() { HeadLightStep("CheckForHeadLight2"); }

void SceneHandler::HeadLightStep(const char* nextCheck) {
  Log::Info("SceneHandler: headlight instruction shown (", nextCheck, " polls for the lights)");
  ShowTutorialOverlay();
  HideSmallInstruction();
  SetTaskPerLanguage(LevelMessage::TurnOnHeadLight);
  ShowSmallInstruction("Alright!");
  PointHand("FlashLight");
  // Once per installation, whichever variant showed it.
  PlayerPrefs::SetInt("FlashInstructionShown", 1);
  Invoke(nextCheck, kPoll);
}

void SceneHandler::CheckForHeadLight() {
  Object* lamp = HeadLight.get();
  if (!lamp) link_.Miss("headlight", "no HeadLight: the headlight step waits");
  if (lamp && lamp->activeSelf())
    StartInstructions();
  else
    Invoke("CheckForHeadLight", kPoll);
}

void SceneHandler::CheckForHeadLight2() {
  Object* lamp = HeadLight.get();
  if (!lamp) link_.Miss("headlight", "no HeadLight: the headlight step waits");
  if (!lamp || !lamp->activeSelf()) {
    Invoke("CheckForHeadLight2", kPoll);
    return;
  }
  // The night levels need the lights only: the overlay goes, the panel stays until hidden.
  if (Object* group = InstructionGroup.get()) group->SetActive(false);
}

// ---- the engine step and the chain -------------------------------------------------------------

void SceneHandler::StartInstructions() {
  ShowTutorialOverlay();
  // The panel keeps the task already set (the greeting or the headlight message).
  ShowSmallInstruction("Alright!");
  // The engine comes first. After the headlight step the hand would still point at the light
  // switch the player has just used, so it goes to the start button in every case.
  PointHand("Start");
  Invoke("CheckForStart", 0);
}

void SceneHandler::CheckForStart() { TutorialStep(kStartRow); }
void SceneHandler::CheckForReverse() { TutorialStep(kReverseRow); }
void SceneHandler::CheckForAccelerator() { TutorialStep(kAcceleratorRow); }
void SceneHandler::CheckForBreak() { TutorialStep(kBreakRow); }
void SceneHandler::CheckForDrive() { TutorialStep(kDriveRow); }
void SceneHandler::CheckForForward() { TutorialStep(kForwardRow); }
void SceneHandler::CheckForSteer() { TutorialStep(kSteerRow); }

void SceneHandler::CheckForPark() {
  if (!InstructionPark3) {
    Invoke("CheckForPark", kPoll);
    return;
  }
  // The parking zone completes the level itself; the tutorial only takes the hand away.
  if (Object* hand = HandObject.get()) hand->SetActive(false);
}

void SceneHandler::TutorialStep(std::size_t row) {
  const TutorialRow& r = kSteps[row];
  bool done = false;
  switch (r.until) {
    case Until::BusFlag: done = BusFlag(r.busFlag); break;
    case Until::InPracticeZone: done = InstructionPark1; break;
    case Until::InParkingZone: done = InstructionPark2; break;
    case Until::Stopped: {
      if (!MyBusControls.get()) link_.Miss("tutorial:bus", "no Bus_Control (MyBusControls): the tutorial waits");
      const std::optional<double> speed = link_.GetNumber(MyBusControls.get(), "Speed");
      done = speed && *speed <= 0;
      break;
    }
  }
  if (!done) {
    Invoke(r.check, kPoll);
    return;
  }
  HideSmallInstruction();
  SetTaskPerLanguage(r.task);
  ShowSmallInstruction(r.title, r.titleAtOnce ? 0.0f : 2.0f);
  if (r.opensParking) {
    OpenParkingSpot();
    if (Object* hand = HandObject.get()) hand->SetActive(true);
  }
  PointHand(r.anchor);
  Invoke(r.next, kPoll);
}

bool SceneHandler::BusFlag(const char* field) {
  // Without the bus controller nothing can pass: the step keeps polling (logged once).
  if (!MyBusControls.get()) link_.Miss("tutorial:bus", "no Bus_Control (MyBusControls): the tutorial waits");
  return link_.GetBool(MyBusControls.get(), field).value_or(false);
}

// ---- helpers -------------------------------------------------------------------------------------

void SceneHandler::ShowTutorialOverlay() {
  if (Object* group = InstructionGroup.get())
    group->SetActive(true);
  else
    link_.Miss("instructiongroup", "no InstructionGroup: the tutorial runs without its overlay");
  if (Object* hand = engine().Find("HandObject"))
    HandObject = hand;
  else
    link_.Miss("handobject", "no active object named \"HandObject\"");
}

void SceneHandler::PointHand(std::string_view anchor) {
  Object* hand = HandObject.get();
  if (!hand) {
    link_.Miss("hand", "no HandObject to point");
    return;
  }
  // The overlay's own anchors first: the HUD's controls bear the same names, and the overlay
  // holds the hand's pose for each of them.
  Object* target = nullptr;
  if (Object* group = InstructionGroup.get()) target = NameLink::FindBelow(group, anchor);
  if (!target) target = engine().Find(anchor);
  if (!target) {
    link_.Miss(Cat("anchor:", anchor), Cat("no hand anchor named \"", anchor, "\"; the hand stays where it is"));
    return;
  }
  if (!PointHandAt(*hand, *target))
    link_.Miss(Cat("anchorui:", anchor), Cat("hand anchor \"", anchor, "\" or the hand is outside a canvas"));
}

void SceneHandler::OpenParkingSpot() {
  Object* positions = engine().Find("Positions");
  if (!positions) {
    link_.Miss("positions", "no Positions");
    return;
  }
  Levels* R = LevelRecord(0, CurrentLevel);
  for (Object* child : positions->Children()) {
    if (child->name() != "StartParking") {
      child->SetActive(false);
      continue;
    }
    child->SetActive(true);
    if (R) ShowMapMarker(R->FinalPosition.get());
    SetRouteTarget(child);
  }
}

}  // namespace ks

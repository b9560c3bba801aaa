// The director's declaration, its shared values, and the two start-up routines: creation
// (which stage and level) and start (bus, lighting, language, the level's mission).
#include "game/level/scene_handler.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/text/localization.h"
#include "game/level/ad_calls.h"
#include "game/progress/my_data.h"

namespace ks {

// Turns saved progress into a playable level: Awake fills CurrentStage and CurrentLevel, and Start
// reads that pair to arrange lighting, texts, bus and mission, so Awake has to run first. Start
// reads the device language before it picks a text, then branches by stage: stage 0 goes through
// StageZeroSetUp, stages 1 to 7 through RegularDriveLevel. The helpers at the end find catalogue
// records, place the bus and aim the route; when an object is missing they log it and leave that
// one action undone. The statics outlive a scene reload, so Start resets several of them for the
// new level.
int SceneHandler::CurrentStage = 0;
int SceneHandler::CurrentLevel = 0;
int SceneHandler::CamNum = 0;
std::string SceneHandler::Task;
bool SceneHandler::TwoTimesPassengersPick = false;
bool SceneHandler::FuelRefill = false;
bool SceneHandler::HealthRefill = false;
std::string SceneHandler::FuelRefilledText;
std::string SceneHandler::RepaiedText;
bool SceneHandler::StageBoolCmp = false;

// Takes a copy of the shared titles, so a change to this member leaves MyData::Titles as it was.
// Titles is also a registered field, so a value assigned in the scene can replace the copy.
SceneHandler::SceneHandler() : Titles(MyData::Titles.begin(), MyData::Titles.end()) {}
SceneHandler::~SceneHandler() = default;

// The strings are the names by which fields and operations are reached from outside, so renaming a
// C++ member must not change its string. RewardAction appears twice: as a field it holds the
// receiver's name, as an operation it runs CallRewardAction.
void SceneHandler::Reflect(ClassBuilder<SceneHandler>& c) {
  c.Field("levels", &SceneHandler::levels)
      .Field("MyStages", &SceneHandler::MyStages)
      .Field("FuelStageZero", &SceneHandler::FuelStageZero)
      .Field("PlayerBus", &SceneHandler::PlayerBus)
      .Field("MyBusControls", &SceneHandler::MyBusControls)
      .Field("FlyEngin", &SceneHandler::FlyEngin)
      .Field("InstructionGroup", &SceneHandler::InstructionGroup)
      .Field("InstructionPlace", &SceneHandler::InstructionPlace)
      .Field("HandObject", &SceneHandler::HandObject)
      .Field("HeadLight", &SceneHandler::HeadLight)
      .Field("MapInstruction", &SceneHandler::MapInstruction)
      .Field("toRoad", &SceneHandler::toRoad)
      .Field("ObjectsToShow", &SceneHandler::ObjectsToShow)
      .Field("Lights", &SceneHandler::Lights)
      .Field("DirectionalLight", &SceneHandler::DirectionalLight)
      .Field("NightSky", &SceneHandler::NightSky)
      .Field("DaySky", &SceneHandler::DaySky)
      .Field("PumpsAndWorkshops", &SceneHandler::PumpsAndWorkshops)
      .Field("AdFailed", &SceneHandler::AdFailed)
      .Field("pauseCanvas", &SceneHandler::pauseCanvas)
      .Field("LoadingBack", &SceneHandler::LoadingBack)
      .Field("LoadingBar", &SceneHandler::LoadingBar)
      .Field("Titles", &SceneHandler::Titles)
      .Field("myLang", &SceneHandler::myLang)
      .Field("RewardAction", &SceneHandler::RewardAction)
      .Field("LevelCompleteShown", &SceneHandler::LevelCompleteShown)
      .Field("InstructionPark1", &SceneHandler::InstructionPark1)
      .Field("InstructionPark2", &SceneHandler::InstructionPark2)
      .Field("InstructionPark3", &SceneHandler::InstructionPark3)
      .Field("DriftStart", &SceneHandler::DriftStart)
      .Field("DriftBonus", &SceneHandler::DriftBonus)
      .Field("ConnectionProbeAddress", &SceneHandler::ConnectionProbeAddress);

  // Registered apart from the fields because these values belong to the class and need no
  // instance.
  c.Static("CurrentStage", &SceneHandler::CurrentStage)
      .Static("CurrentLevel", &SceneHandler::CurrentLevel)
      .Static("CamNum", &SceneHandler::CamNum)
      .Static("Task", &SceneHandler::Task)
      .Static("TwoTimesPassengersPick", &SceneHandler::TwoTimesPassengersPick)
      .Static("FuelRefill", &SceneHandler::FuelRefill)
      .Static("HealthRefill", &SceneHandler::HealthRefill)
      .Static("FuelRefilledText", &SceneHandler::FuelRefilledText)
      .Static("RepaiedText", &SceneHandler::RepaiedText)
      .Static("StageBoolCmp", &SceneHandler::StageBoolCmp);

  using Self = SceneHandler;
  // Start schedules ShowRateUs and ShowMapInstruction by these strings, so both spellings must
  // agree. ShowSmallInstruction has two overloads, and the cast selects the one that takes just
  // the title.
  c.Op("RegularDriveLevel", &Self::RegularDriveLevel)
      .Op("ShowSmallNotification", &Self::ShowSmallNotification)
      .Op("HideSmallNotification", &Self::HideSmallNotification)
      .Op("ShowDropNotification", &Self::ShowDropNotification)
      .Op("ShowSmallInstruction", static_cast<void (Self::*)(std::string)>(&Self::ShowSmallInstruction))
      .Op("HideSmallInstruction", &Self::HideSmallInstruction)
      .Op("ResumeTimeScale", &Self::ResumeTimeScale)
      .Op("ShowMapInstruction", &Self::ShowMapInstruction)
      .Op("CheckForLightInstruction", &Self::CheckForLightInstruction)
      .Op("OnPetrolPump", &Self::OnPetrolPump)
      .Op("ShowRewardedAd", &Self::ShowRewardedAd)
      .Op("RewardAssign", &Self::RewardAssign)
      .Op("SOSRewardAssign", &Self::SOSRewardAssign)
      .Op("InternetIssue", &Self::InternetIssue)
      .Op("RewardAction", &Self::CallRewardAction)
      .Op("LevelComplete", &Self::LevelComplete)
      .Op("ShowCompletePanel", &Self::ShowCompletePanel)
      .Op("ShowStageComplete", &Self::ShowStageComplete)
      .Op("ShowstagecompleteADs", &Self::ShowstagecompleteADs)
      .Op("AutoNextLevelApperOnLevelComplete", &Self::AutoNextLevelApperOnLevelComplete)
      .Op("LoadNextLevel", &Self::LoadNextLevel)
      .Op("LoadNextStage", &Self::LoadNextStage)
      .Op("LoadALevel", &Self::LoadALevel)
      .Op("ShowRateUs", &Self::ShowRateUs)
      .Op("RateUs", &Self::RateUs)
      .Op("DriftingStart", &Self::DriftingStart)
      .Op("DriftingEnded", &Self::DriftingEnded)
      .Op("InstructionLevel", &Self::InstructionLevel)
      .Op("PlaneInstruction", &Self::PlaneInstruction)
      .Op("HeadLightInstruction2", &Self::HeadLightInstruction2);
  ReflectTutorial(c);

  // After the route line and the bus controller have started: the start routine writes the
  // route's target, and the bus meets its first frame with the fuel of the scene (so the
  // engine stays off until the player starts it).
  c.Order(100);
}
KS_DEFINE_COMPONENT(SceneHandler)

// ---- creation ------------------------------------------------------------------------------

void SceneHandler::Awake() {
  // The stored value is kept even when it is out of range: the warning changes nothing, Start
  // still applies language and lighting, and its switch then falls through to the default case.
  CurrentStage = PlayerPrefs::GetInt("CurrentStage");
  if (CurrentStage < 0 || CurrentStage > 7)
    Log::Warning("SceneHandler: stored \"CurrentStage\" ", CurrentStage, " is outside 0 to 7; no level is set up");
  // This saved level stands only while the stage is not yet completed. With a completed-stage
  // counter of 2, stage 1 and five records in levels, the next test replaces it with 4, the last
  // index of the stage 0 list.
  CurrentLevel = MyData::GetCurrentLevel(CurrentStage);
  // A driving stage already completed is replayed at the replay level, whichever list the
  // stage's levels come from.
  if (MyData::MaxStageComplete() > CurrentStage) CurrentLevel = int(levels.size()) - 1;
  Ads().HideWrapperBannerIfShown();
}

// ---- start ---------------------------------------------------------------------------------

void SceneHandler::Start() {
  // Runs one second after start, and just for the third level of stage 0, since levels count from
  // 0.
  if (CurrentLevel == 2 && CurrentStage == 0) Invoke("ShowRateUs", 1);
  // LevelComplete sets this on level index 3. Left true, it would make the next ordinary level
  // open the completion panel instead of moving on by itself.
  StageBoolCmp = false;
  engine().settings().sleepTimeout = SleepTimeout::Never;
  FuelRefill = false;
  HealthRefill = false;
  // The default receiver for a finished rewarded video, restored at each level start.
  RewardAction = "RewardAssign";

  // Has to come before the Choose calls below, because Choose picks by myLang.
  myLang = engine().device().systemLanguage();
  if (Object* root = engine().Find("LocalizationRoot")) {
    if (auto* loc = root->GetComponent<Localization>())
      loc->SetLanguage(LocalizationLanguageName(MessageLanguageOf(myLang)));
    else
      link_.Miss("loc:comp", "no Localization on LocalizationRoot");
  } else {
    link_.Miss("loc:root", "no LocalizationRoot");
  }

  // Both texts are resolved once here and kept in statics, so a language change during the level
  // does not reach them by itself.
  const LocalizedMessage& fuel = Message(LevelMessage::FuelRefilled);
  FuelRefilledText = Choose(fuel);
  const LocalizedMessage& repair = Message(LevelMessage::HealthSustained);
  RepaiedText = Choose(repair);

  Object* player = engine().FindWithTag("Player");
  FlyEngin = link_.Find(player, "EngineScript");
  MyBusControls = link_.Find(player, "Bus_Control");

  // Empty references in the list are skipped without a log line.
  for (const Ref<Object>& o : ObjectsToShow)
    if (Object* p = o.get()) p->SetActive(true);
  CamNum = 0;

  ApplyTimeOfDay();

  // A stage outside 0 to 7 reaches the default case and gets no mission.
  switch (CurrentStage) {
    case 0:
      StageZeroSetUp();
      break;
    case 1:
    case 2:
    case 3:
      RegularDriveLevel();
      Invoke("ShowMapInstruction", 2);
      break;
    case 4:
      // The first level of stage 4 opens with the flying tutorial's entry, so the notification is
      // hidden after the ordinary set-up and before that entry.
      if (CurrentLevel == 0) {
        RegularDriveLevel();
        HideSmallNotification();
        PlaneInstruction();
      } else {
        // Task is written first, so it already holds this text when RegularDriveLevel runs.
        SetTaskPerLanguage(LevelMessage::FollowCheckBoxes);
        RegularDriveLevel();
      }
      break;
    case 5:
    case 6:
    case 7:
      // Only schedules the call for two seconds later, so RegularDriveLevel still finishes first.
      Invoke("ShowMapInstruction", 2);
      RegularDriveLevel();
      break;
    default:
      break;
  }

  Ads().HideWrapperBannerIfShown();
}

// Both ends are inclusive and minutes play no part: 6:59 has hour 6 and is night, 17:59 has hour
// 17 and is day. An hour outside 0 to 23 counts as day.
bool SceneHandler::IsNightHour(int hour) { return (hour >= 0 && hour <= 6) || (hour >= 18 && hour <= 23); }

bool SceneHandler::Night() const { return IsNightHour(engine().device().LocalNow().hour); }

void SceneHandler::ApplyTimeOfDay() {
  // 2 forces night, 1 forces day, and 0, also used when nothing is stored, follows the device
  // clock. Any other value returns before the first write.
  const int time = PlayerPrefs::GetInt("Time", 0);
  bool night = false;
  if (time == 2)
    night = true;
  else if (time == 1)
    night = false;
  else if (time == 0)
    night = Night();
  else
    return;  // an unknown setting leaves the scene's own lighting

  // A reference, so the assignments below change the engine's live settings directly.
  RenderSettings& r = engine().settings().render;
  if (night) {
    r.ambientIntensity = 0.5f;
    r.skybox = NightSky;
    r.fogColor = Color(0.13333334f, 0.13333334f, 0.13333334f, 1);  // 34/255
  } else {
    r.ambientIntensity = 1;
    r.skybox = DaySky;
    r.fogColor = Color(0.5568628f, 0.6627451f, 0.69803923f, 1);  // 142, 169, 178 /255
  }
  // Sun and lamps take opposite states from the same flag; if one is missing it is logged and the
  // other is still switched.
  if (Object* sun = DirectionalLight.get())
    sun->SetActive(!night);
  else
    link_.Miss("sun", "no DirectionalLight");
  if (Object* lamps = Lights.get())
    lamps->SetActive(night);
  else
    link_.Miss("lights", "no Lights");
}

void SceneHandler::StageZeroSetUp() {
  const int L = CurrentLevel;
  Object* bus = engine().Find("PlayerBus");
  Component* control = BusControlOf(bus);
  // Fuel and its maximum get the same number, so the tank starts full. Level 3 lowers the fuel
  // again further down, which works only because it comes after this.
  link_.SetNumber(control, "fuel", FuelStageZero);
  link_.SetNumber(control, "MaxFuel", FuelStageZero);

  // May be null, already logged. Each later use tests R, so the rest of the set-up goes on without
  // it.
  Levels* R = LevelRecord(0, L);
  if (R) PlaceBus(bus, R->StartPosition);

  // Languages other than English get a single space, which blanks whatever text the scene holds.
  Object* greeting = link_.Child(link_.Child(PopUp(), 1, "stage-0 greeting"), 1, "greeting text");
  link_.SetText(greeting, myLang == "English" ? "Hello Trainee!" : " ");

  // Level 0 is left out because its own case hides all children of Positions. The false means that
  // no marker is shown and no route is set here.
  if (R && L != 0) KeepOnlyLevelPositions(*R, false);

  if (R && R->HaveAPickDrop) {
    // Only the first pick-up of the list is used; an empty list is handled like an unassigned
    // location.
    Object* pick = R->PickDropLocations.empty() ? nullptr : R->PickDropLocations.front().PickLocation.get();
    if (pick) {
      pick->SetActive(true);
      SetRouteTarget(pick);
    } else {
      link_.Miss("stage0:pick", Cat("stage 0 level ", L, " has a pick-up but no PickLocation"));
    }
  }

  // Level 4 has no case, so it gets just the common steps above.
  switch (L) {
    case 0:
      // Hiding the start position here is harmless to the bus, which has already copied its pose.
      if (Object* positions = engine().Find("Positions"))
        for (Object* child : positions->Children()) child->SetActive(false);
      else
        link_.Miss("positions", "no Positions");
      if (Object* place = InstructionPlace.get()) place->SetActive(true);
      InstructionLevel();
      break;
    case 1:
      CheckForLightInstruction();
      Invoke("ShowMapInstruction", 2);
      break;
    case 2:
      if (Object* road = toRoad.get()) road->SetActive(true);
      CheckForLightInstruction();
      Invoke("ShowMapInstruction", 2);
      // The task text must be in place before the notification is asked to show.
      SetTaskPerLanguage(LevelMessage::PickupFirstPassengers);
      ShowSmallNotification();
      break;
    case 3: {
      CheckForLightInstruction();
      Invoke("ShowMapInstruction", 2);
      SetTaskPerLanguage(LevelMessage::FuelTankGettingEmpty);
      // Single precision, truncated: 37 × 0.55 gives 20.
      const float lowFuel = std::trunc(float(FuelStageZero) * 0.55f);
      // MaxFuel keeps the value set above, so with 37 the bus starts at 20 of 37.
      link_.SetNumber(BusControlOf(engine().FindWithTag("Player")), "fuel", lowFuel);
      break;
    }
    default:
      break;
  }
}

// ---- helpers shared by the director's operations ------------------------------------------

Levels* SceneHandler::LevelRecord(int stage, int level) {
  // Stage 0 lives in its own list, while later stages go through StageRecord. If that finds
  // nothing, list stays null and the failure has already been logged there.
  std::vector<Levels>* list = nullptr;
  if (stage == 0) {
    list = &levels;
  } else if (Stages* S = StageRecord(stage)) {
    list = &S->AllLevels;
  }
  if (!list) return nullptr;
  if (level < 0 || level >= int(list->size())) {
    link_.Miss(Cat("level:", stage, ":", level), Cat("stage ", stage, " has no level ", level, " (", list->size(), " in its list)"));
    return nullptr;
  }
  // Points into the vector itself: writes reach the catalogue, and resizing the list would leave
  // the pointer dangling.
  return &(*list)[std::size_t(level)];
}

// Stage 3 is entry 2. Stage 0 has no entry and yields null, which is why LevelRecord handles it
// first.
Stages* SceneHandler::StageRecord(int stage) {
  if (stage < 1 || stage > int(MyStages.size())) {
    link_.Miss(Cat("stage:", stage), Cat("no MyStages entry for stage ", stage));
    return nullptr;
  }
  return &MyStages[std::size_t(stage - 1)];
}

void SceneHandler::PlaceBus(Object* bus, const Ref<Object>& start) {
  Object* s = start.get();
  // Both objects are needed; otherwise the bus keeps its present pose.
  if (!bus || !s) {
    link_.Miss("place", "cannot place the bus: no PlayerBus or no StartPosition");
    return;
  }
  bus->SetPosition(s->position());
  bus->SetRotation(s->rotation());
}

// Only ever hides children: a start or destination that is already inactive is not switched on
// here.
void SceneHandler::KeepOnlyLevelPositions(const Levels& R, bool markFinal) {
  Object* positions = engine().Find("Positions");
  if (!positions) {
    link_.Miss("positions", "no Positions");
    return;
  }
  Object* start = R.StartPosition.get();
  Object* final = R.FinalPosition.get();
  for (Object* child : positions->Children()) {
    // Compared by name, not by identity, so every child sharing the start's or destination's name
    // stays as it is. An unassigned reference matches nothing.
    const bool isStart = start && child->name() == start->name();
    const bool isFinal = final && child->name() == final->name();
    if (!isStart && !isFinal) {
      child->SetActive(false);
    } else if (isFinal && markFinal) {
      ShowMapMarker(final);
      SetRouteTarget(final);
    }
  }
}

void SceneHandler::SetRouteTarget(Object* target) {
  Component* route = link_.StaticComponent("NavigationDebuger", "Instance");
  link_.Set(route, "Target", Value(ObjectValue{target}));
}

void SceneHandler::ShowMapMarker(Object* destination) {
  Component* marker = link_.Find(destination, "MapMarker");
  if (!marker) return;
  // Supports two kinds of marker: one with its own isActive field, and one that is switched by
  // enabling the component.
  if (marker->GetClass().FindField("isActive"))
    link_.Set(marker, "isActive", Value(true));
  else
    marker->SetEnabled(true);
}

Component* SceneHandler::BusControlOf(Object* bus) { return link_.Find(bus, "Bus_Control"); }

// Can return null after logging; callers hand the result on to link_.Child.
Object* SceneHandler::PopUp() {
  Object* p = engine().Find("PopUpNotification");
  if (!p) link_.Miss("popup", "no PopUpNotification");
  return p;
}

Object* SceneHandler::InstructionPanel() { return link_.Child(PopUp(), "InstructionAssistant"); }

// Builds a new AdCalls for each use, so the director stores none. The class is only
// forward-declared in the header, so a file calling this must include ad_calls.h.
AdCalls SceneHandler::Ads() { return AdCalls(engine(), link_); }

// ---- the flying tutorial's entry (the driving tutorial is in scene_handler_tutorial.cpp) ----

void SceneHandler::PlaneInstruction() { Log::Info("SceneHandler: the flying tutorial is not part of this build"); }

}  // namespace ks

/*
 * Builds in code the level scene that the tests load, and sets up the engine for it. The
 * constructor registers the classes, keeps a pointer to the platform fake and installs a scene
 * source that answers only to "Level0". That source builds a template from the fixture's config,
 * so a test has to set the config before the load that should see it. The builder creates the
 * roots, wires the director's references to them by hand and then moves the roots into the
 * template. The objects stay where they are on the heap, so the plain pointers taken earlier
 * remain valid.
 */
#include "level_fixture.h"

#include "engine/text/localization.h"
#include "game/level/register.h"
#include "tests/game/support/scene_parts.h"

namespace ks::test {
namespace {

// Returns the object rather than its text component, so that a caller can chain a typewriter onto
// it.
Object* AddText(Object* parent, const std::string& name, bool active = true) {
  Object* o = Add(parent, name, active);
  o->AddComponent<fake::Text>();
  return o;
}

std::unique_ptr<SceneTemplate> BuildLevelScene(const LevelSceneConfig& cfg) {
  auto t = std::make_unique<SceneTemplate>();

  auto route = Root("RouteLine");
  route->AddComponent<fake::NavigationDebuger>();

  auto bus = Root("PlayerBus");
  bus->SetTag("Player");
  bus->AddComponent<fake::Bus_Control>();
  bus->AddComponent<fake::VehicleInput>();
  bus->AddComponent<fake::VehicleEngineAudio>();
  bus->AddComponent<fake::EngineScript>();

  auto canvas = Root("Canvas");
  canvas->SetTag("Canvas");

  // Markers, one start and one destination per level, and the pick-up stops.
  auto positions = Root("Positions");
  auto stops = Root("BusStops");
  // One list per stage, indexed by stage number; they are copied into the director once all
  // markers exist.
  std::vector<std::vector<Levels>> lists(8);
  for (int s = 0; s < 8; ++s) {
    for (int l = 0; l < cfg.levelsPerStage; ++l) {
      Levels R;
      Object* start = Add(positions.get(), MarkerName(s, l, "Start"));
      start->AddComponent<fake::MapMarker>();
      // Position and heading encode stage and level, so a bus put at the wrong marker is noticed:
      // stage 2 level 1 starts at (201, 0, 10) with a heading of 12 degrees.
      start->SetPosition({float(s * 100 + l), 0, float(l * 10)});
      start->SetEulerAngles({0, float(10 * l + s), 0});
      Object* final = Add(positions.get(), MarkerName(s, l, "Final"));
      final->AddComponent<fake::MapMarker>();
      R.StartPosition = start;
      R.FinalPosition = final;
      R.LevelCash = cfg.levelCash + 10 * s + l;
      R.LevelXP = cfg.levelXP;
      const bool pick = s == 0 ? l == 2 : l % 2 == 1;
      if (pick) {
        PickDrop p;
        // Stops begin inactive, so a stop that a test finds active was switched on by the
        // director.
        p.PickLocation = Add(stops.get(), MarkerName(s, l, "Stop"), false);
        R.PickDropLocations.push_back(p);
        // Outside stage 0 the flag stays false although the list has an entry. The route test for
        // stage 2 level 1 still expects the stop, so there the list has to be enough.
        R.HaveAPickDrop = s == 0;
      }
      lists[std::size_t(s)].push_back(R);
    }
  }
  Add(positions.get(), "StartParking");

  auto popup = Root("PopUpNotification");
  {
    // The order of these children is part of the contract, because tests address them by index:
    // the task notification is #0, with its greeting at #1 and its task at #2.
    Object* notice = Add(popup.get(), "TaskNotification", false);
    Add(notice, "Back");
    AddText(notice, "Greeting");
    AddText(notice, "TaskText")->AddComponent<fake::AutoType>()->SetEnabled(false);
    Object* greeting = Add(popup.get(), "StageZeroGreeting");
    Add(greeting, "Back");
    AddText(greeting, "Text");
    Object* rating = Add(popup.get(), "RatingBanner", false);
    AddText(Add(rating, "Frame"), "Label");
    // The two spares keep the recovery options at index 5, where the recovery reward test looks
    // for them.
    Add(popup.get(), "Spare3");
    Add(popup.get(), "Spare4");
    Add(popup.get(), "RecoveryOptions");
    Add(popup.get(), "LowFuel", false);
    Object* panel = Add(popup.get(), "InstructionAssistant", false);
    // Child order counts here too: the task must be #1 and the title #2.
    Add(panel, "Back");
    AddText(panel, "TaskText")->AddComponent<fake::AutoType>()->SetEnabled(false);
    AddText(panel, "Title");
    AddText(Add(popup.get(), "DriftingUpdate", false), "Count");
    AddText(Add(popup.get(), "DriftGot", false), "Count");
  }

  auto localization = Root("LocalizationRoot");
  localization->AddComponent<Localization>();

  auto complete = Root("CompleteCanvas");
  {
    Object* panel = Add(complete.get(), "CompletePanel", false);
    AddText(panel, "CashGot");
    AddText(panel, "XPGot");
    Object* buttons = Add(panel, "Buttons");
    Add(buttons, "NextLevel");
    Add(buttons, "NextStage", false);
    Add(complete.get(), "StageCompleteBanner", false);
    Add(complete.get(), "RateUsPanel", false);
  }

  auto world = Root("World");
  Object* lights = Add(world.get(), "Lights");
  Object* sun = Add(world.get(), "Sun");
  Object* place = Add(world.get(), "InstructionPlace", false);
  Object* toRoad = Add(world.get(), "ToRoad", false);
  Object* hint = Add(world.get(), "MapHint", false);
  hint->AddComponent<fake::Animator>()->SetEnabled(false);
  Object* pumps = Add(world.get(), "PumpsAndWorkshops");
  Object* shown = Add(world.get(), "ShowAtStart", false);

  auto ui = Root("UI");
  Object* adFailed = Add(ui.get(), "AdFailed", false);
  Object* pause = Add(ui.get(), "PauseCanvas", false);
  Object* loadingBack = Add(ui.get(), "LoadingBack", false);
  Object* loadingBar = Add(ui.get(), "LoadingBar");
  loadingBar->AddComponent<fake::Image>()->fillAmount = 0;
  Object* button = Add(ui.get(), "WatchVideo");
  button->AddComponent<fake::Button>();
  Add(button, "LoadingBar", false);

  auto handlerObject = Root("SceneHandler");
  auto* h = handlerObject->AddComponent<SceneHandler>();
  handlerObject->AddComponent<fake::GeneralGameHandler>();
  h->levels = lists[0];
  // Stage 0 lives in the director's own list, so stage s is entry s - 1 of MyStages. Stage 2 is
  // entry 1, with 150 + 2 = 152 fuel by default.
  for (int s = 1; s < 8; ++s) {
    Stages S;
    S.Fuel = cfg.stageFuel + s;
    S.AllLevels = lists[std::size_t(s)];
    h->MyStages.push_back(S);
  }
  h->FuelStageZero = cfg.fuelStageZero;
  h->PlayerBus = bus.get();
  h->Lights = lights;
  h->DirectionalLight = sun;
  h->NightSky = "NightSky";
  h->DaySky = "DaySky";
  h->InstructionPlace = place;
  h->toRoad = toRoad;
  h->MapInstruction = hint;
  h->PumpsAndWorkshops = pumps;
  h->ObjectsToShow = {shown};
  h->AdFailed = adFailed;
  h->pauseCanvas = pause;
  h->LoadingBack = loadingBack;
  h->LoadingBar = loadingBar;

  // The route line goes in ahead of the director, which needs the instance that the route line's
  // Start sets.
  t->roots.push_back(std::move(route));
  t->roots.push_back(std::move(handlerObject));
  t->roots.push_back(std::move(bus));
  t->roots.push_back(std::move(canvas));
  t->roots.push_back(std::move(positions));
  t->roots.push_back(std::move(stops));
  t->roots.push_back(std::move(popup));
  t->roots.push_back(std::move(localization));
  t->roots.push_back(std::move(complete));
  t->roots.push_back(std::move(world));
  t->roots.push_back(std::move(ui));
  if (cfg.withAdManager) {
    auto ads = Root("AdManager");
    ads->AddComponent<fake::AdManager>();
    t->roots.push_back(std::move(ads));
  }
  return t;
}

}  // namespace

LevelTest::LevelTest() : LevelSceneTest("level") {
  RegisterLevelClasses();
  fake::RegisterVehicleFakes();
  fake::RegisterWorldFakes();
  fake::RegisterUiFakes();
  fake::RegisterAdManagerFake();
  fake::RegisterGameHandlerFake();  // after the real one, whose name it takes
  // The engine owns the module; the fixture only borrows it to steer probes.
  platform = &engine.AddModule(std::make_unique<fake::Platform>());
  // The config is read when the template is built, not when the fixture is constructed. A test
  // that changes it after a load calls ForgetTemplates first.
  ServeScenes([this](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
    if (name != "Level0") {
      error = "no such scene";
      return nullptr;
    }
    return BuildLevelScene(config);
  });
}

}  // namespace ks::test

/*
 * Assembles a small playable level from the game's prefabs and moves it forward in fixed frames of
 * 0.02 s. The constructor prepares the engine and clears shared state; Build then creates the
 * ground, bus, director, HUD, cameras and route, and wires the references between them. A test
 * calls Build before PutBus or BreakDown, because these use the bus pointers it fills in. Time
 * passes only through Step, which Build also uses to let the bus settle.
 */
#include "tests/game/passengers/passenger_fixture.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components/line_renderer.h"
#include "game/game.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/world/navigation_debuger.h"
#include "tests/game/support/physics_parts.h"
#include "tests/game/support/scene_parts.h"

namespace ks::passtest {

PassengerLevel::PassengerLevel() {
  RegisterGameClasses();
  fake::RegisterAdManagerFake();
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  platform = &engine.AddModule(std::make_unique<Platform>());
  engine.device().SetSystemLanguage("English");
  Log::Clear();

  // Process-wide values a previous test may have left behind.
  SceneHandler::CamNum = 0;
  SceneHandler::TwoTimesPassengersPick = false;
  SceneHandler::FuelRefill = SceneHandler::HealthRefill = false;
  GeneralGameHandler::ReEnableBus = GeneralGameHandler::ShowLevelComplete = false;
  Bus_Control::DamagePanelShown = false;
  // These statics may still refer to objects of an earlier test's engine, which is gone by now.
  AdManager::instance = nullptr;
  NavigationDebuger::Instance = nullptr;
}

// This body runs before the members are destroyed, so the objects go while the engine and the
// preferences are still whole. The preferences are declared ahead of the engine and therefore
// outlive it.
PassengerLevel::~PassengerLevel() { engine.DestroyAllNow(false); }

std::shared_ptr<Prefab> PassengerLevel::Load(const std::string& name) { return test::LoadPrefab(engine, name); }

void PassengerLevel::Build(const Vec3& busAt) {
  PlayerPrefs::SetInt("CurrentStage", 1);
  Engine& e = engine;
  test::Ground(e, 600);
  Object* start = e.CreateObject("Start");
  start->SetPosition(busAt);
  Object* final = e.CreateObject("Final");
  final->SetPosition({0, 0, 400});

  std::shared_ptr<Prefab> busPrefab = Load("PlayerBus");
  std::shared_ptr<Prefab> directorPrefab = Load("SceneHandler");
  std::shared_ptr<Prefab> hudPrefab = Load("Canvas");
  std::shared_ptr<Prefab> chasePrefab = Load("ChaseCamera");
  std::shared_ptr<Prefab> farPrefab = Load("FarCam");
  // A failed assertion leaves only Build, not the calling test, which would carry on with the bus
  // and director pointers still null.
  ASSERT_TRUE(busPrefab && directorPrefab && hudPrefab && chasePrefab && farPrefab);

  // What Level0 sets on the prefab roots.
  bus = e.Instantiate(*busPrefab, busAt, Quat(1, 0, 0, 0));
  bc = bus->GetComponent<Bus_Control>();
  ASSERT_NE(bc, nullptr);
  bc->DamagePanel = Load("DamagedCanvas");
  bc->FuelAnim = Load("FuelAnim");
  bc->HealthAnim = Load("HealthAnim");
  cockpitView = bus->Find("SecondCamera");
  ASSERT_NE(cockpitView, nullptr);

  director = e.Instantiate(*directorPrefab);
  sh = director->GetComponent<SceneHandler>();
  ASSERT_NE(sh, nullptr);
  Stages stage;
  stage.Fuel = 100;
  Levels level;
  level.StartPosition = start;
  level.FinalPosition = final;
  stage.AllLevels.push_back(level);
  // Stage numbers start at 1 and this list at 0, so a single entry serves the CurrentStage of 1
  // written above. The level is copied into the stage, so its positions must be set before it is
  // added.
  sh->MyStages = {stage};
  sh->PlayerBus = bus;
  handler = director->AddComponent<GeneralGameHandler>();
  handler->Bus = bus;
  handler->PayCanvas = Load("PayCanvas");
  handler->PauseCanvas = director->Find("PauseCanvas");
  ASSERT_TRUE(handler->PauseCanvas);

  hud = e.Instantiate(*hudPrefab);
  auto* controls = hud->GetComponent<CanvasControlls>();
  ASSERT_NE(controls, nullptr);
  // The HUD and the coordinator must share one pause canvas, a child of the director's object, so
  // the director is built first.
  controls->pauseCanvas = handler->PauseCanvas;

  chaseView = e.Instantiate(*chasePrefab)->GetChild(0);
  farView = e.Instantiate(*farPrefab)->GetChild(0);

  route = e.CreateObject("Route");
  route->AddComponent<LineRenderer>();
  route->AddComponent<NavigationDebuger>();

  // One frame plus 50 more, 1.02 s in all, lets the bus drop onto the ground and come to rest
  // before a test relies on it being parked.
  Step();
  Seconds(1);
  ASSERT_TRUE(bc->Parked) << "the bus did not come to rest";
}

// Gives null when the prefab does not load. The prefab's copy becomes the first child, which is
// where StopOf looks for the component.
Object* PassengerLevel::MakeStop(const std::string& name, const std::string& prefab, const Vec3& at, bool active) {
  std::shared_ptr<Prefab> p = Load(prefab);
  if (!p) return nullptr;
  Object* stop = engine.CreateObject(name);
  stop->SetPosition(at);
  engine.Instantiate(*p, stop);
  stop->SetActive(active);
  return stop;
}

// Accepts the null of a failed MakeStop and passes it on, as it does for an object without
// children.
PickUpPessangers* PassengerLevel::StopOf(Object* stopObject) {
  return stopObject && stopObject->childCount() ? stopObject->GetChild(0)->GetComponent<PickUpPessangers>() : nullptr;
}

void PassengerLevel::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

void PassengerLevel::PutBus(const Vec3& at) {
  bus->GetComponent<Rigidbody>()->Teleport(at, Quat(1, 0, 0, 0));
}

// The panel is picked by its place among the children, so reordering them in the prefab would
// return a different one. The popup itself has to exist already.
Object* PassengerLevel::RecoveryOptions() const { return engine.Find("PopUpNotification")->GetChild(5); }

int PassengerLevel::Cash() const { return PlayerPrefs::GetInt("TotalCash"); }
void PassengerLevel::SetCash(int cash) { PlayerPrefs::SetInt("TotalCash", cash); }

// Only the value is set here; the game's own code notices it during the three frames that follow.
void PassengerLevel::BreakDown(bool wreck) {
  if (wreck)
    bc->Health = 0;
  else
    bc->fuel = 0;
  Step(3);
}

// A panel already marked for destruction can still be among the roots, so it is left out of the
// count.
int PassengerLevel::PayPanels() const {
  int n = 0;
  for (Object* r : engine.roots()) n += r->name() == "PayCanvas" && !r->destroyPending();
  return n;
}

}  // namespace ks::passtest

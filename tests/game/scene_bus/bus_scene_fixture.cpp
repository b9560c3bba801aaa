/*
 * Builds a small headless level in which the bus and camera-rig prefabs can be read or played. The
 * constructor resets the game's static state, which would otherwise carry over from one test to
 * the next. Level() lays the ground and the scene objects, MakeBus() and MakeRig() place prefabs
 * in it, and Step() or DisplayFrames() then moves time on. `bc` and `vc` point into the bus, so
 * they are usable only after MakeBus() has succeeded.
 */
#include "tests/game/scene_bus/bus_scene_fixture.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/game.h"
#include "game/level/scene_handler.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/world/sound_manager.h"
#include "tests/game/support/physics_parts.h"
#include "tests/game/support/scene_parts.h"

namespace ks::test {

namespace {

Object* Child(Engine& e, Object* parent, const char* name, bool active = true) {
  Object* o = e.CreateObject(name, parent);
  o->SetActive(active);
  return o;
}

// A sound player needs a source of its own to play on.
void SoundPlayer(Object* o) {
  o->AddComponent<AudioSource>();
  o->AddComponent<SoundManager>();
}

}  // namespace

BusScene::BusScene() {
  RegisterGameClasses();
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  SceneHandler::CurrentStage = 1;
  SceneHandler::CurrentLevel = 0;
  SceneHandler::FuelRefill = SceneHandler::HealthRefill = false;
  Bus_Control::DamagePanelShown = false;
  CanvasControlls::CustomerStatisfactionlevel = 0;
}

BusScene::~BusScene() { engine.DestroyAllNow(false); }

std::shared_ptr<Prefab> BusScene::Load(const std::string& name) { return LoadPrefab(engine, name); }

void BusScene::Level() {
  Ground(engine, 600);

  canvas = engine.CreateObject("Canvas");
  canvas->SetTag("Canvas");
  SoundPlayer(canvas);
  Object* dash = Child(engine, canvas, "DashBoard", false);
  for (const char* icon : {"RightIndicator2", "LeftIndicator2", "DblIndicator2"})
    Child(engine, Child(engine, dash, icon), "Lit", false);

  Object* notices = engine.CreateObject("PopUpNotification");
  // The order counts as well as the name: LowFuel is the seventh of eight.
  for (int i = 0; i < 8; ++i) Child(engine, notices, i == 6 ? "LowFuel" : "Notice", false);

  SoundPlayer(engine.CreateObject("SceneHandler"));
}

Object* BusScene::MakeBus(const Vec3& at, float fuel) {
  std::shared_ptr<Prefab> prefab = Load("PlayerBus");
  if (!prefab) return nullptr;
  bus = engine.Instantiate(*prefab, at, Quat(1, 0, 0, 0));
  bc = bus->GetComponent<Bus_Control>();
  vc = bus->GetComponent<VehicleController>();
  if (!bc || !vc) {
    ADD_FAILURE() << "the bus has no Bus_Control or no VehicleController";
    return bus;
  }
  // Overwrites the prefab's saved values, so tests start from a known state: full health, in
  // drive.
  bc->fuel = fuel;
  bc->MaxFuel = 100;
  bc->Health = 100;
  bc->Drivemode = true;
  bc->mobilecontrol = true;
  return bus;
}

Object* BusScene::MakeRig(const std::string& name) {
  std::shared_ptr<Prefab> prefab = Load(name);
  return prefab ? engine.Instantiate(*prefab) : nullptr;
}

void BusScene::Step(int frames) {
  // Fifty frames make one second.
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

void BusScene::DisplayFrames(int frames) {
  // Shorter than a Step() frame: six of these last as long as five of those, 0.1 s.
  for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
}

}  // namespace ks::test

/*
 * Builds small scenes for world tests: an engine with physics, a director, a kinematic bus and box
 * colliders. The constructor registers the classes and resets the shared stage before a test adds
 * objects, and Step then advances the engine. Preferences are optional: BindPrefs opens a store in
 * a temporary directory, which the destructor removes.
 */
#include "tests/game/world/world_fixture.h"

#include <unistd.h>

#include "engine/prefs/player_prefs.h"
#include "game/world/register.h"

namespace ks::worldtest {

int SceneHandler::CurrentStage = 0;

void SceneHandler::Reflect(ClassBuilder<SceneHandler>& c) {
  c.Field("InstructionPark1", &SceneHandler::InstructionPark1)
      .Field("InstructionPark2", &SceneHandler::InstructionPark2)
      .Field("InstructionPark3", &SceneHandler::InstructionPark3)
      .Op("LevelComplete", &SceneHandler::LevelComplete)
      .Static("CurrentStage", &SceneHandler::CurrentStage);
}
KS_DEFINE_COMPONENT(SceneHandler)

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) { c.Field("Parked", &Bus_Control::Parked); }
KS_DEFINE_COMPONENT(Bus_Control)

WorldTest::WorldTest() : physics(&engine.AddModule(std::make_unique<PhysicsWorld>(engine))) {
  RegisterWorldClasses();
  SceneHandler::StaticClass();  // the statics are read through the class registry
  // The static outlives each fixture, so a stage set by one test would carry into the next.
  SceneHandler::CurrentStage = 0;
}

WorldTest::~WorldTest() {
  if (prefs_) {
    // Unbound first, so PlayerPrefs never points at a destroyed store; the directory goes last,
    // once its database is closed.
    PlayerPrefs::Bind(nullptr);
    prefs_.reset();
    std::filesystem::remove_all(prefsDir_);
  }
}

void WorldTest::Step(int frames) {
  // Step(50) plays one second.
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

Object* WorldTest::Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger, Object* parent) {
  Object* o = engine.CreateObject(name, parent);
  // Under a parent the position is an offset: the bus's base at {0, 0, 0} sits at the bus's
  // origin.
  if (parent)
    o->SetLocalPosition(position);
  else
    o->SetPosition(position);
  auto* b = o->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetIsTrigger(trigger);
  return o;
}

Rigidbody* WorldTest::Kinematic(Object* o) {
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  rb->SetUseGravity(false);
  return rb;
}

SceneHandler* WorldTest::Director() { return engine.CreateObject("SceneHandler")->AddComponent<SceneHandler>(); }

Object* WorldTest::Bus(const Vec3& position) {
  bus_ = engine.CreateObject("PlayerBus");
  bus_->SetTag("Player");
  bus_->SetPosition(position);
  Kinematic(bus_);
  bus_->AddComponent<Bus_Control>();
  Box("BusBase", {0, 0, 0}, {2, 2, 2}, false, bus_)->SetTag("BusBase");
  return bus_;
}

void WorldTest::BindPrefs() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // A parameterised name such as "Stops/0" becomes "Stops_0", one directory instead of two nested
  // ones.
  for (char& ch : name)
    if (ch == '/') ch = '_';
  // The process id keeps test processes running at the same time apart.
  prefsDir_ = std::filesystem::temp_directory_path() / ("kerbside-world-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(prefsDir_);
  prefs_ = std::make_unique<Prefs>(prefsDir_ / "prefs.sqlite");
  PlayerPrefs::Bind(prefs_.get());
}

}  // namespace ks::worldtest

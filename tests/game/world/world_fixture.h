// Fixture scenes for the world behaviours: an engine with physics, stand-ins for the level
// director and the bus controller (the real ones live in other subsystems and are reached by
// name, so these only need the same class, field, static and operation names), and helpers
// that build the bus, zones and trigger boxes with real bodies and colliders.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"

namespace ks::worldtest {

// The level director as the world behaviours see it.
class SceneHandler : public Component {
  KS_COMPONENT(SceneHandler, Component)

public:
  static int CurrentStage;
  bool InstructionPark1 = false;
  bool InstructionPark2 = false;
  bool InstructionPark3 = false;
  int levelCompletes = 0;
  void LevelComplete() { ++levelCompletes; }
};

// The bus controller's parked flag.
class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)

public:
  bool Parked = false;
};

class WorldTest : public ::testing::Test {
protected:
  WorldTest();
  ~WorldTest() override;

  // Frames of 20 ms: one fixed step each.
  void Step(int frames = 1);

  Object* Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false,
              Object* parent = nullptr);
  Rigidbody* Kinematic(Object* o);
  // The object "SceneHandler" with the director stand-in.
  SceneHandler* Director();
  // The bus: a root "PlayerBus" tagged "Player" on a kinematic body with its Bus_Control, a
  // 2 m box "BusBase" (tagged "BusBase") below it.
  Object* Bus(const Vec3& position);
  Bus_Control* BusControl() const { return bus_ ? bus_->GetComponent<Bus_Control>() : nullptr; }
  // Moves a kinematic bus (or any object) to a new place; it takes effect at the next step.
  static void Place(Object* o, const Vec3& p) { o->SetPosition(p); }

  // A preference store on a temporary file, bound for the test.
  void BindPrefs();

  Engine engine;
  PhysicsWorld* physics;

private:
  Object* bus_ = nullptr;
  std::filesystem::path prefsDir_;
  std::unique_ptr<Prefs> prefs_;
};

}  // namespace ks::worldtest

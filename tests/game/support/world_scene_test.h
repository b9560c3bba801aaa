// The fixture under the world suites (world, stations): an engine with physics and the
// world's real classes, the shared stand-ins for the level director and the bus controller
// (registered in their names, since the world reaches them by name), the director's statics
// back at their start, and helpers that build bodies, zones and the bus. A preference store
// on a temporary file is bound on request. Target ks_game_test_world.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "tests/game/support/director_fakes.h"
#include "tests/game/support/physics_parts.h"
#include "tests/game/support/temp_prefs.h"
#include "tests/game/support/vehicle_fakes.h"

namespace ks::test {

class WorldSceneTest : public ::testing::Test {
protected:
  // `prefix` names the preference store's folder.
  explicit WorldSceneTest(std::string prefix);
  ~WorldSceneTest() override;

  // Frames of 20 ms: one fixed step each.
  void Step(int frames = 1);
  void Run(double seconds);

  Object* Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false,
              Object* parent = nullptr) {
    return test::Box(engine, name, position, size, trigger, parent);
  }
  static Rigidbody* Kinematic(Object* o) { return test::Kinematic(o); }
  // The object "SceneHandler" with the director stand-in.
  fake::SceneHandler* Director();
  // The bus: a root "PlayerBus" tagged "Player" on a kinematic body with the controller
  // stand-in (as it comes: not parked), a 2 m box "BusBase" (tagged "BusBase") below it.
  Object* Bus(const Vec3& position);
  Object* bus() const { return bus_; }
  fake::Bus_Control* BusControl() const { return bus_ ? bus_->GetComponent<fake::Bus_Control>() : nullptr; }
  // Moves a kinematic bus (or any object) to a new place; it takes effect at the next step.
  static void Place(Object* o, const Vec3& p) { o->SetPosition(p); }

  // Binds the preference store (once).
  void BindPrefs();
  // The bound store; null before BindPrefs.
  Prefs* prefs() const { return prefs_ ? prefs_->get() : nullptr; }

  Engine engine;
  PhysicsWorld* physics;

private:
  std::string prefix_;
  Object* bus_ = nullptr;
  std::unique_ptr<TempPrefs> prefs_;
};

}  // namespace ks::test

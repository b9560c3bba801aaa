// A level-like world for the bus controller: real physics with the kit's city bus on a flat
// ground box, the bus's lamps, smoke, jets and wings, a HUD object with a dashboard, the
// notice layer, the breakdown panel and recovery templates, and stand-ins for the components
// of other subsystems (sound players, HUD controller, steering wheel, level director) that
// record what the bus asks of them. One frame is 20 ms: exactly one fixed step.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"
#include "game/vehicle/bus_control.h"
#include "tests/game/support/call_log.h"
#include "tests/game/support/director_fakes.h"
#include "tests/game/support/world_fakes.h"

namespace ks::test {

// The sound players and the level director are the shared stand-ins (tests/game/support).
using fake::SceneHandler;
using fake::SoundManager;

// These two carry the real HUD classes' names, since the bus finds them by those names: in
// this test binary they take the real HUD classes' places in the class registry.

// The HUD controller: the engine switch refresh and the gear reset to drive, each noted in
// the call log.
class CanvasControlls : public Component {
  KS_COMPONENT(CanvasControlls, Component)

public:
  Bus_Control* bus = nullptr;
  void UpdateGraphics();
  void ResetDriveGears();
};

class Steering : public Component {
  KS_COMPONENT(Steering, Component)

public:
  float maximumSteeringAngle = 200;
  float wheelAngle = 0;
};

class BusTest : public ::testing::Test {
protected:
  BusTest();
  ~BusTest() override;

  // Frames of 20 ms.
  void Step(int frames = 1);
  void Seconds(double s) { Step(int(s * 50 + 0.5)); }
  double now() const { return engine.time().timeExact(); }
  // Runs `seconds` of frames and returns the game times (less `from`) at which `lit()` turned
  // true; 0 first when it already is.
  template <class F> std::vector<double> RisingEdges(double from, double seconds, F lit) {
    std::vector<double> out;
    bool was = lit();
    if (was) out.push_back(0);
    for (int i = 0, frames = int(seconds * 50 + 0.5); i < frames; ++i) {
      Step();
      const bool is = lit();
      if (is && !was) out.push_back(now() - from);
      was = is;
    }
    return out;
  }

  // Builds the scene with the bus's fuel and health set as the level director would (drive
  // selected, steering by the wheel); nothing has run yet.
  void Build(float fuel = 100, float maxFuel = 100, int health = 100);
  // Build, then the start-up, then two seconds for the bus to settle on its wheels.
  void Begin(float fuel = 100, float maxFuel = 100, int health = 100);

  // Forward speed along the bus's own axis, m/s.
  float ForwardSpeed() const { return vc->forwardSpeed; }
  Object* Lamp(const char* name) const { return bus->Find(std::string("Light/") + name); }
  bool LampOn(const char* name) const { return Lamp(name)->activeSelf(); }
  // The lit state of a dashboard icon.
  bool IconLit(const char* name) const;
  Object* LowFuelWarning() const { return notices->GetChild(6); }
  std::vector<Object*> Panels() const { return engine.FindGameObjectsWithTag("DamagedCanvas"); }
  static bool PanelMessage(Object* panel, int index) { return panel->GetChild(1)->GetChild(0)->GetChild(index)->activeSelf(); }

  // What the stand-ins heard (the shared log, emptied for each test).
  fake::CallLog& ear = fake::Calls();
  Engine engine;
  PhysicsWorld* world = nullptr;
  Input* input = nullptr;
  Object* ground = nullptr;
  Object* bus = nullptr;
  Object* canvas = nullptr;
  Object* sceneHandler = nullptr;
  Object* notices = nullptr;
  Bus_Control* bc = nullptr;
  VehicleController* vc = nullptr;
  VehicleInput* in = nullptr;
  Rigidbody* rb = nullptr;
  Steering* wheel = nullptr;
  std::shared_ptr<Prefab> damagePanel, fuelAnim, healthAnim;
};

}  // namespace ks::test

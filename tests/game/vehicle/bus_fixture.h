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

namespace ks::test {

// One call the bus made on another subsystem's component.
struct Heard {
  std::string where;  // the object's name
  std::string op;
  double time = 0;    // game seconds
};

struct Ear {
  std::vector<Heard> calls;
  int Count(const std::string& where, const std::string& op) const;
  std::vector<double> Times(const std::string& where, const std::string& op) const;
  void Clear() { calls.clear(); }
};

// The stand-ins carry the real classes' names, since the bus finds them by those names; in
// this test binary they take the real HUD classes' places in the class registry.

// The sound player's operations the bus uses, recorded by name.
class SoundManager : public Component {
  KS_COMPONENT(SoundManager, Component)

public:
  Ear* ear = nullptr;
  void PlayLargeScream() { Hear("PlayLargeScream"); }
  void StopLargeScream() { Hear("StopLargeScream"); }
  void PlayFailSound() { Hear("PlayFailSound"); }
  void PlayEngineStart1() { Hear("PlayEngineStart1"); }
  void PlayEngineOff() { Hear("PlayEngineOff"); }
  void PlayEngineOnOff() { Hear("PlayEngineOnOff"); }
  void PlayReverseSound() { Hear("PlayReverseSound"); }
  void PlayIndicatorSound() { Hear("PlayIndicatorSound"); }

private:
  void Hear(const char* op);
};

// The HUD controller: the engine switch refresh and the gear reset to drive.
class CanvasControlls : public Component {
  KS_COMPONENT(CanvasControlls, Component)

public:
  Ear* ear = nullptr;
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

// The level director's shared values.
class SceneHandler : public Component {
  KS_COMPONENT(SceneHandler, Component)

public:
  static int CurrentStage;
  static int CurrentLevel;
  static bool FuelRefill;
  static bool HealthRefill;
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

  Ear ear;  // before the engine: the components keep a pointer to it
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

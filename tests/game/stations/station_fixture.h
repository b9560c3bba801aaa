// Fixture worlds for the fuel stations, workshops, their animations, the zone outlines and
// the corner map: an engine with physics, the notice layer "PopUpNotification" as the level
// builds it (children by index, "cash" under notice 12, "XpGot" by name), stand-ins for the
// level director, the coordinator and the bus controller (the real ones live in other
// subsystems and are reached by name, so these carry only the same class, field, static and
// operation names), and a preference store on a temporary file.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"

namespace ks::stationtest {

// The level director as the stations see it.
class SceneHandler : public Component {
  KS_COMPONENT(SceneHandler, Component)

public:
  static int CurrentStage, CurrentLevel;
  static std::string Task, FuelRefilledText, RepaiedText;
  static bool FuelRefill, HealthRefill;
  static void ResetStatics();

  Ref<Object> InstructionGroup;
  int levelCompletes = 0;
  int hides = 0;
  std::vector<std::string> instructionTitles;
  std::vector<float> levelCompleteTimes;  // game time of each LevelComplete

  void LevelComplete();
  void ShowSmallInstruction(std::string Title) { instructionTitles.push_back(std::move(Title)); }
  void HideSmallInstruction() { ++hides; }
};

// The coordinator beside it: its FuelRefill fills the tank of the "Player".
class GeneralGameHandler : public Component {
  KS_COMPONENT(GeneralGameHandler, Component)

public:
  int refills = 0;
  void FuelRefill();
};

// The bus controller's state and recovery operations.
class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)

public:
  bool Parked = true;
  float Speed = 0;
  float fuel = 50, MaxFuel = 100;
  int Health = 100;
  int resets = 0, regains = 0, sos = 0;
  std::vector<float> fillTimes;  // game time of each Fuel_Reset

  void Fuel_Reset();
  void HealthRegain() {
    ++regains;
    Health = 100;
  }
  void SOS_Function() { ++sos; }
};

// Stands in for a refuel or repair animation created from a template.
class AnimProbe : public Component {
  KS_COMPONENT(AnimProbe, Component)
};

class StationTest : public ::testing::Test {
protected:
  StationTest();
  ~StationTest() override;

  // Frames of 20 ms: one fixed step each.
  void Step(int frames = 1);
  void Run(double seconds);
  float Now() { return engine.time().time(); }

  Object* Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false, Object* parent = nullptr);

  // "SceneHandler" with the director and coordinator stand-ins.
  SceneHandler* MakeDirector();
  GeneralGameHandler* Coordinator();
  // "PopUpNotification": children 0 to 12, each inactive with a text below it (notice 12's
  // in its child "cash"), then "XpGot".
  Object* MakeNotices();
  Object* Notice(int index) const;
  Object* XpGot() const;
  // The text of the first text on or below a notice.
  static std::string TextBelow(Object* o);

  // The player's bus: a root "PlayerBus" tagged "Player" on a kinematic body with its
  // controller stand-in, and a 2 m box "BusBase" (tagged "BusBase") below it.
  Bus_Control* MakeBus(const Vec3& position);
  Object* bus() const { return bus_; }
  // Something that is not the bus: a kinematic car with an untagged box.
  Object* MakeCar(const Vec3& position);
  static void Place(Object* o, const Vec3& p) { o->SetPosition(p); }

  // A site like the generator's: the site root, its service object `service` and that
  // object's 4 x 4 x 14 m "Trigger" zone, centred at `at`.
  Object* MakeZone(const std::string& service, const Vec3& at);
  // An animation template: a root `name` whose child "Anim" carries an AnimProbe.
  static std::shared_ptr<Prefab> Template(const std::string& name);
  // The live animations made from templates.
  std::size_t Animations() const { return engine.FindObjectsOfType<AnimProbe>().size(); }

  Engine engine;
  PhysicsWorld* physics;
  Prefs* prefs() { return prefs_.get(); }

private:
  Object* bus_ = nullptr;
  Object* notices_ = nullptr;
  std::filesystem::path prefsDir_;
  std::unique_ptr<Prefs> prefs_;
};

}  // namespace ks::stationtest

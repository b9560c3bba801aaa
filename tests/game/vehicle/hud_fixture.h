// A level-like world for the driving HUD, the steering wheel and the cameras: input and UI
// modules, a preference store on a temporary file, the HUD canvas ("Canvas") with every
// element the HUD looks up, bound to its operations the way the level scene binds them, the
// three camera rigs, and stand-ins for the components of other subsystems (bus controller,
// flight engine, level director, sound players, ad coordinator) that record what the HUD asks
// of them (or, on request, the real bus controller). The flight engine, the director, the
// sound players and the ad coordinator are the shared stand-ins (tests/game/support), in the
// real classes' names (no real class of those names runs here); the bus controller's
// stand-in has a name of its own, since the real one is in the same library and some tests
// run it, and the HUD is pointed at the stand-in through its `peers`.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle_input.h"
#include "game/vehicle/bus_control.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/vehicle/steering.h"
#include "tests/game/support/director_fakes.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/temp_prefs.h"
#include "tests/game/support/vehicle_fakes.h"
#include "tests/game/support/world_fakes.h"

namespace ks::hudtest {

// The shared stand-ins, by the names these tests know them by.
using FakeFly = fake::EngineScript;
using FakeDirector = fake::SceneHandler;
using FakeSound = fake::SoundManager;
using FakeAds = fake::AdManager;

// Every call the stand-ins heard (the shared call log), as "Object.Operation", in order.
std::vector<std::string> Heard();
int HeardCount(const std::string& call);

// The bus controller's fields and operations that the HUD uses.
class FakeBus : public Component {
  KS_COMPONENT(FakeBus, Component)

public:
  bool isLeft = false, isRight = false;
  bool Reversemode = false, Drivemode = false, NeutralMode = true;
  bool racePressed = false, reversePressed = false;
  bool headlightStatus = false;
  bool SolidBrake = true;
  float Speed = 0, fuel = 50, MaxFuel = 100;
  bool AccelerometerControl = false, mobilecontrol = false, SteeringControl = false;
  int Health = 100;
  bool EngineControl = false;
  bool RightIndFlag = false, LeftIndFlag = false, DblIndFlag = false;
  bool canStart = true;  // ToggleEngine refuses a start while false (no fuel, no health)

  void ToggleEngine();
  void HeadLight();
  void RightIndOn() { Hear("RightIndOn"); }
  void LeftIndOn() { Hear("LeftIndOn"); }
  void DblIndOn() { Hear("DblIndOn"); }
  void SOS_Function() { Hear("SOS_Function"); }

private:
  void Hear(const char* op);
};

class HudFixture : public ::testing::Test {
protected:
  HudFixture();
  ~HudFixture() override;

  // Builds the level and runs its first frame (every start-up), with "BusControls" = scheme
  // (no key at all when negative).
  void Build(int scheme = 0);
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Runs frames until `seconds` of game time have passed.
  void Run(double seconds);
  Vec2 Center(Object* o) { return *ui->ScreenCenterOf(*o); }
  Object* HudChild(const std::string& path) const;
  std::shared_ptr<Sprite> NewSprite();

  test::TempPrefs prefs{"hud"};
  Engine engine;
  Input* input = nullptr;
  UISystem* ui = nullptr;

  Object* canvas = nullptr;
  CanvasControlls* hud = nullptr;
  Steering* wheel = nullptr;
  Object* bus = nullptr;
  FakeBus* busCtl = nullptr;
  FakeFly* fly = nullptr;
  Object* pause = nullptr;
  Object* director = nullptr;
  Object* chaseRig = nullptr;
  Object* farRig = nullptr;
  Object* cockpitRig = nullptr;
  Object* regularButton = nullptr;  // one of RegularButtonsToHide
  Toggle* right = nullptr;
  Toggle* left = nullptr;
  Toggle* hazard = nullptr;
  Toggle* right2 = nullptr;
  Toggle* left2 = nullptr;
  Toggle* hazard2 = nullptr;
  ks::Slider* gears = nullptr;
  Object* wheelImage = nullptr;
  Object* accelerator = nullptr;
  Object* brakePedal = nullptr;
  Object* turnLeft = nullptr;
  Object* turnRight = nullptr;
  std::vector<std::shared_ptr<Sprite>> mapPictures, gearSprites;
  std::shared_ptr<Sprite> engineOn, engineOff, headOn, headOff, rightOn, rightOff, leftOn, leftOff, dblOn, dblOff;
  float kitTopSpeed = 20;  // the kit's maxForwardSpeed on the bus
  // Runs after the level is built and before its first frame (the start-ups).
  std::function<void()> beforeStart;
  // The real bus controller with the kit's input component instead of FakeBus (busCtl then
  // stays null): the fields and operations the HUD reaches by name are really there.
  bool realBus = false;
  Bus_Control* realCtl = nullptr;
  VehicleInput* kitInput = nullptr;
};

}  // namespace ks::hudtest

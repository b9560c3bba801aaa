// A level-like world around the HUD prefab (scenes/prefabs/Canvas.prefab.json) read from the
// source tree as the game reads it: the engine installed as the game installs it, the game's
// classes, the player's bus with the real bus controller (no physics body: it never moves on
// its own), the three camera rigs, a pause screen, and the shared stand-in for the flight
// engine, which does not exist yet (it records the pedal and turn flags the HUD sets on it).
// Input goes through the engine's pointer input at the controls' laid-out screen rectangles,
// so a control that lies under another one, or off the screen, fails the tests that use it.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/vehicle/bus_control.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/vehicle/steering.h"
#include "tests/game/support/temp_prefs.h"
#include "tests/game/support/vehicle_fakes.h"

namespace ks::hudprefab {

// The flight engine, which does not exist yet: the shared stand-in in its name (EngineScript),
// whose flags the HUD's pedal and turn handlers write.
using FlightStandIn = fake::EngineScript;

// A screen the HUD must work on: its size in pixels and its diagonal in inches.
struct Device {
  const char* name;
  Vec2 pixels;
  float inches;
  float MillimetresPerPixel() const;
};
inline void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }
// The two the HUD is designed for: a 6-inch 19.5:9 phone and a 10-inch 4:3 tablet.
inline constexpr Device kPhone{"phone", {2340, 1080}, 6.0f};
inline constexpr Device kTablet{"tablet", {2048, 1536}, 10.0f};

class HudPrefabTest : public ::testing::Test {
protected:
  HudPrefabTest();
  ~HudPrefabTest() override;

  // Reads the prefab, builds the level around it and runs the first frame (every start-up)
  // on a screen of `screen` pixels, with "BusControls" = scheme.
  void Build(Vec2 screen, int scheme = 0);
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  void Run(double seconds);

  // The HUD's object at `path` below the root ("DashBoard/Fuel2"); fails the test when absent.
  Object* Hud(const std::string& path) const;
  // The centre of an element as laid out now, in screen pixels.
  Vec2 Centre(Object* o) const;
  // Pointer input at an element's centre: each runs one frame.
  void Press(Object* o, int pointer = 0);
  void Release(Object* o, int pointer = 0);
  void Tap(Object* o, int pointer = 0);
  // The warnings and errors logged since Build began.
  std::vector<std::string> Complaints() const;

  test::TempPrefs prefs{"hudprefab"};
  Engine engine;
  Input* input = nullptr;
  UISystem* ui = nullptr;
  std::string prefabError;  // why the prefab could not be read

  Object* canvas = nullptr;
  CanvasControlls* hud = nullptr;
  Steering* wheel = nullptr;
  Object* bus = nullptr;
  Bus_Control* busCtl = nullptr;
  FlightStandIn* fly = nullptr;
  Object* pause = nullptr;
  Object* chaseRig = nullptr;
  Object* farRig = nullptr;
  Object* cockpitRig = nullptr;
};

}  // namespace ks::hudprefab

// A level around the passenger stops and the breakdown recovery, built the way Level0 puts it
// together: the prefabs read from the source tree (the player's bus, the HUD, the level
// director's object, the camera rigs, the bus stops, the breakdown, not-enough-cash and
// emergency panels) with the game's real classes, real physics on a flat ground, and the
// coordinator GeneralGameHandler added to the director's object with the fields the scene sets.
// Stand-ins take the places of the ad coordinator and the device services, which the desktop
// build does not have. One frame is 20 ms (one physics step); the device speaks English.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "game/level/general_game_handler.h"
#include "game/level/scene_handler.h"
#include "game/vehicle/bus_control.h"
#include "game/world/pick_up_pessangers.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/temp_prefs.h"

namespace ks::passtest {

// The ad coordinator and the device services are the shared stand-ins: a rewarded video is
// "watched" by the test through FinishVideo, and the test ends the connection probe.
using fake::AdManager;
using fake::Platform;

class PassengerLevel : public ::testing::Test {
protected:
  PassengerLevel();
  ~PassengerLevel() override;

  std::shared_ptr<Prefab> Load(const std::string& name);

  // The level with the bus standing at `busAt` (facing +z) and the director's stage 1 set up
  // (fuel 100 of 100, health 100); runs the first frame and lets the bus settle for a second.
  void Build(const Vec3& busAt = {0, 0.05f, 0});
  // A stop object `name` holding a copy of `prefab` (BusStop or BusStopDrop), its frame at
  // `at` facing +z; inactive until something reveals it unless `active`.
  Object* MakeStop(const std::string& name, const std::string& prefab, const Vec3& at, bool active);
  static PickUpPessangers* StopOf(Object* stopObject);

  void Step(int frames = 1);
  void Seconds(double s) { Step(int(s * 50 + 0.5)); }
  // Runs frames until `done()` or `limit` seconds; false when the time ran out.
  template <class F> bool RunUntil(F done, double limit) {
    for (int i = 0, n = int(limit * 50 + 0.5); i < n; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  double now() const { return engine.time().timeExact(); }
  // Moves the standing bus somewhere else, still standing, facing +z.
  void PutBus(const Vec3& at);
  Object* Animation() const { return engine.FindWithTag("Animation"); }
  Object* RecoveryOptions() const;
  int Cash() const;
  void SetCash(int cash);
  // Runs the bus into a breakdown: an empty tank (`wreck` false) or a wreck, and the frames
  // that put up its breakdown panel.
  void BreakDown(bool wreck);
  Object* DamagedPanel() const { return engine.FindWithTag("DamagedCanvas"); }
  int PayPanels() const;

  test::TempPrefs prefs{"passengers"};
  Engine engine;
  Platform* platform = nullptr;
  Object* bus = nullptr;
  Bus_Control* bc = nullptr;
  Object* hud = nullptr;
  Object* director = nullptr;
  SceneHandler* sh = nullptr;
  GeneralGameHandler* handler = nullptr;
  Object* chaseView = nullptr;  // the first child of "ChaseCamera"
  Object* farView = nullptr;    // the first child of "FarCam"
  Object* cockpitView = nullptr;
  Object* route = nullptr;      // the route line's object
};

}  // namespace ks::passtest

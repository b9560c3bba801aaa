// The player's bus and the camera rigs as the level gets them: the prefab files read from the
// source tree (scenes/prefabs/PlayerBus, ChaseCamera, FarCam) into an engine with the game's
// classes, real physics on a flat ground, and a stand-in for the HUD (an object tagged
// "Canvas" with the dashboard icons and a sound player), the notice layer and the level
// director's object with its sound player. The bus is driven through its Bus_Control flags, as
// the HUD's pedals, gear slider and buttons set them. One physics step is 20 ms.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/vehicle/vehicle.h"
#include "game/vehicle/bus_control.h"

namespace ks::test {

class BusScene : public ::testing::Test {
protected:
  BusScene();
  ~BusScene() override;

  // A prefab of scenes/prefabs by name; null (with the reader's message as a failure) when it
  // does not read.
  std::shared_ptr<Prefab> Load(const std::string& name);

  // The level around the bus: ground, HUD stand-in, notices, director's object.
  void Level();
  // The bus on the ground at `at`, with a tank of `fuel` and health 100, drive selected and the
  // steering buttons as its scheme (as the level director and the HUD leave it); nothing has
  // run yet.
  Object* MakeBus(const Vec3& at = {0, 0.05f, 0}, float fuel = 100);
  // A camera rig prefab in the world.
  Object* MakeRig(const std::string& name);

  // Frames of 20 ms (one physics step each).
  void Step(int frames = 1);
  void Seconds(double s) { Step(int(s * 50 + 0.5)); }
  // Frames of 1/60 s, as a phone draws them: five physics steps every six frames.
  void DisplayFrames(int frames);
  double now() const { return engine.time().timeExact(); }

  Object* Lamp(const char* name) const { return bus->Find(std::string("Light/") + name); }

  Engine engine;
  Object* bus = nullptr;
  Bus_Control* bc = nullptr;
  VehicleController* vc = nullptr;
  Object* canvas = nullptr;
};

}  // namespace ks::test

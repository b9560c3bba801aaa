// The level director's prefabs (scenes/prefabs/SceneHandler.prefab.json and
// DamagedCanvas.prefab.json) read from disk into an engine set up as the game sets it up
// (UI with the shipped fonts, sprites, animations, sounds, localization), with the real
// director, notices and presentation components. The level scene around them is written here
// the way the integrator writes Level0: a SceneHandler prefab instance whose root fields carry
// the catalogue, the bus, the "Positions" markers. Stand-ins take the places of the bus
// controller, the recovery coordinator, the ad coordinator and the device services.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "tests/game/support/level_scene_test.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/vehicle_fakes.h"

namespace ks::test {

// Screens the layout must serve: phones from 16:9 to 21:9, tablets of 4:3 and 16:10.
struct Screen {
  const char* name;
  Vec2 pixels;
};
inline const Screen kScreens[] = {{"phone 19.5:9", {2340, 1080}}, {"phone 16:9", {1920, 1080}},
                                  {"phone 20:9", {2400, 1080}},   {"phone 21:9", {2520, 1080}},
                                  {"tablet 4:3", {2048, 1536}},   {"tablet 16:10", {2560, 1600}}};

// The ten languages by the names the device reports, in the message tables' order.
inline const char* const kLanguages[] = {"English", "Russian",    "Spanish", "French",   "Chinese",
                                         "Arabic",  "Portuguese", "Turkish", "Japanese", "German"};

struct LevelConfig {
  int stageZeroLevels = 5;  // the length of the stage-0 list fixes the replay level
  int levelCash = 1000;     // level l of stage s earns levelCash + 10 s + l
  int levelXP = 300;
  float busFuel = 100;
};

class DirectorTest : public LevelSceneTest {
protected:
  DirectorTest();

  // The level scene as the integrator writes it, around the SceneHandler prefab.
  std::string LevelSceneJson() const;

  // A prefab read from scenes/prefabs; fails the test when it cannot be read.
  std::shared_ptr<Prefab> ReadPrefab(const std::string& name);

  // Runs the button's onClick as a tap does.
  void Press(const std::string& path);
  void SetScreen(Vec2 pixels);
  UISystem& ui() const { return *ui_; }

  UISystem* ui_ = nullptr;
  fake::Platform* platform = nullptr;
  LevelConfig config;
};

// Every descendant of `o` (itself included), depth first.
std::vector<Object*> Descendants(Object* o);

}  // namespace ks::test

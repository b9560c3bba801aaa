// The fixture under the level-scene suites: an engine, a preference store on a temporary file
// of the test's own, the level's statics back at their start, and helpers to load scenes, run
// game time and look at the scene. A derived fixture registers its classes and adds its
// modules, then calls ServeScenes with the reader of its scenes.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "game/level/scene_handler.h"
#include "tests/game/support/temp_prefs.h"
#include "tests/game/support/vehicle_fakes.h"

namespace ks::test {

class LevelSceneTest : public ::testing::Test {
protected:
  // `prefix` names the temporary folder ("kerbside-<prefix>-<pid>-<test>").
  explicit LevelSceneTest(const std::string& prefix);
  ~LevelSceneTest() override;

  // Last in a derived fixture's constructor: the game's build list (Splash, MainMenu,
  // Level0), scenes from `reader`, the device at noon in English, a clean log.
  void ServeScenes(SceneManager::Reader reader);

  // Loads a scene now and runs its first frame (creation, then start).
  void Load(const std::string& scene = "Level0");
  // Sets the stage and its stored level, then loads "Level0".
  void LoadStage(int stage, int level);
  void Frames(int n);
  // Runs frames of 1/60 s until `seconds` of game time have passed.
  void RunGameSeconds(double seconds);

  SceneHandler* director() const;
  fake::Bus_Control* bus() const;
  Object* At(const std::string& path) const;  // a scene path, inactive objects included
  bool ActiveAt(const std::string& path) const;
  // The text of the component named "Text" on `o` (the engine's or a stand-in), "<none>" without.
  std::string TextOf(Object* o) const;
  std::string TextAt(const std::string& path) const;
  // Where the stand-in route line points, or null.
  Object* RouteTarget() const;

  TempPrefs prefs;
  Engine engine;
  // Scene switches so far, and the last one's scene.
  int loads = 0;
  std::string lastLoaded;
  // Drops the read scenes before every Load, for a fixture whose scenes follow a config
  // that a test changes between loads.
  bool rereadOnLoad = false;
};

}  // namespace ks::test

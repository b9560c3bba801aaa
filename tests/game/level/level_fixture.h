// A small level scene built in code with the objects the level director relies on (the
// scene contract), a preference store on a temporary file, and helpers to run game time.
//
// Markers: "Positions" holds "S<s>L<l>Start" and "S<s>L<l>Final" for every stage s and level
// l, plus "StartParking"; every destination carries a map marker. Level l of a stage other
// than 0 has a pick-up stop "S<s>L<l>Stop" when l is odd; stage 0 level 2 has one too.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"
#include "fakes.h"
#include "game/level/scene_handler.h"

namespace ks::test {

struct LevelSceneConfig {
  int fuelStageZero = 100;
  int stageFuel = 150;          // stage s gets stageFuel + s
  int levelsPerStage = 5;       // every list, stage 0 included (replay level 4)
  int levelCash = 300;          // level l of stage s: levelCash + 10 × s + l
  int levelXP = 200;
  bool withAdManager = true;
};

class LevelTest : public ::testing::Test {
protected:
  LevelTest();
  ~LevelTest() override;

  // Loads "Level0" and runs its first frame (creation, then start).
  void Load();
  // Runs frames of 1/60 s until `seconds` of game time have passed.
  void RunGameSeconds(double seconds);
  void Frames(int n);

  SceneHandler* director() const;
  fake::Bus_Control* bus() const;
  Object* At(const std::string& path) const;  // a scene path, inactive objects included
  std::string TextAt(const std::string& path) const;
  bool ActiveAt(const std::string& path) const;
  Object* RouteTarget() const;

  std::filesystem::path dir;
  std::unique_ptr<Prefs> prefs;
  Engine engine;
  fake::Platform* platform = nullptr;
  LevelSceneConfig config;
  int loads = 0;
};

}  // namespace ks::test

// A small level scene built in code with the objects the level director relies on (the
// scene contract), on the shared level-scene fixture, with stand-ins for the other
// subsystems and for the engine's UI.
//
// Markers: "Positions" holds "S<s>L<l>Start" and "S<s>L<l>Final" for every stage s and level
// l, plus "StartParking"; every destination carries a map marker. Level l of a stage other
// than 0 has a pick-up stop "S<s>L<l>Stop" when l is odd; stage 0 level 2 has one too.
#pragma once
#include "engine/prefs/player_prefs.h"
#include "tests/game/support/level_scene_test.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/ui_fakes.h"
#include "tests/game/support/vehicle_fakes.h"
#include "tests/game/support/world_fakes.h"

namespace ks::test {

struct LevelSceneConfig {
  int fuelStageZero = 100;
  int stageFuel = 150;          // stage s gets stageFuel + s
  int levelsPerStage = 5;       // every list, stage 0 included (replay level 4)
  int levelCash = 300;          // level l of stage s: levelCash + 10 × s + l
  int levelXP = 200;
  bool withAdManager = true;
};

class LevelTest : public LevelSceneTest {
protected:
  LevelTest();

  fake::AdManager* ads() const { return engine.FindObjectOfType<fake::AdManager>(); }

  fake::Platform* platform = nullptr;
  LevelSceneConfig config;
};

}  // namespace ks::test

/*
 * Gives each test its own engine with the game's classes installed, then enters a level through
 * the preference keys and the scene load. Play has to come before RunSeconds for a level to be
 * running.
 */
#include "tests/game/level0/level0_fixture.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/game.h"
#include "game/progress/my_data.h"

namespace ks::level0 {

void Level0Test::SetUp() {
  Log::Clear();
  engine_ = std::make_unique<Engine>();
  InstallEngine(*engine_, KS_SOURCE_DIR, /*headless=*/true);
  GameDefinition game = KerbsideGame();
  game.install(*engine_);
}

void Level0Test::TearDown() { engine_.reset(); }

void Level0Test::Play(int stage, int level) {
  PlayerPrefs::SetInt("CurrentStage", stage);
  MyData::SetCurrentLevel(stage, level);
  std::string error;
  ASSERT_TRUE(engine_->scenes().LoadNow("Level0", &error)) << error;
  engine_->Frame(1.0 / 60);
}

void Level0Test::RunSeconds(double seconds) {
  // Adding 0.5 before the cut rounds to the nearest frame: 0.1 s gives 6.5, so 6 frames.
  for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) engine_->Frame(1.0 / 60);
}

}  // namespace ks::level0

// The level scene loaded the way the game loads it, headless: every engine module, the
// game's classes and generators, preferences in a temporary file.
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/game/support/temp_prefs.h"

namespace ks::level0 {

class Level0Test : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the level keys, loads "Level0" and runs its first frame.
  void Play(int stage, int level);
  void RunSeconds(double seconds);
  Engine& engine() { return *engine_; }
  Object* Find(const std::string& path) { return engine_->FindPath(path); }

private:
  test::TempPrefs prefs_{"level0"};
  std::unique_ptr<Engine> engine_;
};

}  // namespace ks::level0

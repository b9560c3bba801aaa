/*
 * Builds a playable level in stages, preferences first, then engine, game and scene, and
 * dismantles it in reverse; the PlayerPrefs binding is shared, so sessions must not overlap.
 */
#include "bench/support/level_session.h"

#include <unistd.h>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/game.h"

namespace ks::bench {

namespace fs = std::filesystem;

LevelSession::LevelSession(const std::string& scene, bool render, const std::function<void(Engine&)>& beforeLoad)
    : dir_(fs::temp_directory_path() / ("ks-bench-" + scene + "-" + std::to_string(::getpid()))) {
  Log::SetEcho(false);
  // The name repeats for a scene within one process, so leftovers would carry old preferences into
  // this run.
  fs::remove_all(dir_);
  prefs_ = std::make_unique<Prefs>(dir_ / "prefs.sqlite");
  PlayerPrefs::Bind(prefs_.get());
  engine_ = std::make_unique<Engine>();
  InstallEngine(*engine_, KS_SOURCE_DIR, /*headless=*/true, render);
  GameDefinition game = KerbsideGame();
  if (game.install) game.install(*engine_);
  if (beforeLoad) beforeLoad(*engine_);
  std::string error;
  ok_ = engine_->scenes().LoadNow(scene, &error);
  if (!ok_) error_ = scene + ": " + error;
}

LevelSession::~LevelSession() {
  // The engine goes first, while the store is still bound, and the binding is cleared before its
  // target dies.
  engine_.reset();
  PlayerPrefs::Bind(nullptr);
  prefs_.reset();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

bool LevelSession::ok(benchmark::State& state) const {
  if (!ok_) state.SkipWithError(error_.c_str());
  return ok_;
}

// Play(90) advances 1.5 s, and runs even after a failed load, so check ok() first.
void LevelSession::Play(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame(kFrame);
}

}  // namespace ks::bench

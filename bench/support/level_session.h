// A scene as the headless game runs it, for whole-game benchmarks: the engine installed as
// the kerbside binary installs it (no window, no audio device; drawing offscreen if asked), the
// game's classes and generators registered, a fresh preference store in a temporary folder, and
// the scene loaded. What the benchmark adds to the world and how long it plays first is its own.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace ks::bench {

class LevelSession {
public:
  static constexpr double kFrame = 1.0 / 60;  // the headless runner's real frame

  // `render`: with the render and UI modules, as `kerbside --headless --render` runs (the
  // caller attaches a render context in `beforeLoad`). `beforeLoad` runs once the game is
  // installed and the preference store bound, before the scene loads (to add a module, to
  // set preferences).
  explicit LevelSession(const std::string& scene, bool render = false,
                        const std::function<void(Engine&)>& beforeLoad = {});
  ~LevelSession();
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;

  bool ok() const { return ok_; }
  // False, with the benchmark skipped and the reason given, when the scene did not load.
  bool ok(benchmark::State& state) const;
  Engine& engine() { return *engine_; }
  // Plays whole headless frames of 1/60 s.
  void Play(int frames);

private:
  std::filesystem::path dir_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Engine> engine_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace ks::bench

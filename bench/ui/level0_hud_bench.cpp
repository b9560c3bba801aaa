// The UI's kept layout on the level's own HUD: Level0 loaded as the headless game runs it and
// its first second played, then the HUD's layout refreshed with nothing changed (what a hit
// test or a draw pays now) against laid out from scratch (what every frame paid before).
// Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/game.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

class Level0Hud {
public:
  Level0Hud() : dir_(fs::temp_directory_path() / ("ks-level0-hud-bench-" + std::to_string(::getpid()))) {
    Log::SetEcho(false);
    fs::remove_all(dir_);
    prefs_ = std::make_unique<Prefs>(dir_ / "prefs.sqlite");
    PlayerPrefs::Bind(prefs_.get());
    engine_ = std::make_unique<Engine>();
    InstallEngine(*engine_, KS_SOURCE_DIR, /*headless=*/true);
    GameDefinition game = KerbsideGame();
    if (game.install) game.install(*engine_);
    std::string error;
    ok_ = engine_->scenes().LoadNow("Level0", &error);
    if (!ok_) {
      error_ = "Level0: " + error;
      return;
    }
    for (int i = 0; i < 60; ++i) engine_->Frame(1.0 / 60);
  }
  ~Level0Hud() {
    engine_.reset();
    PlayerPrefs::Bind(nullptr);
    prefs_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok(benchmark::State& state) const {
    if (!ok_) state.SkipWithError(error_.c_str());
    return ok_;
  }
  Engine& engine() { return *engine_; }
  UISystem& ui() { return *engine_->module<UISystem>(); }
  Vec2 screen() { return engine_->module<Input>()->screenSize(); }
  // The enabled canvases, as the UI system lists them.
  std::vector<Ref<Canvas>> Canvases() {
    std::vector<Ref<Canvas>> out;
    for (Canvas* c : engine_->FindObjectsOfType<Canvas>())
      if (c->isActiveAndEnabled()) out.emplace_back(c);
    return out;
  }

private:
  fs::path dir_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Engine> engine_;
  bool ok_ = false;
  std::string error_;
};

void BM_Level0HudRefresh(benchmark::State& state) {
  Level0Hud level;
  if (!level.ok(state)) return;
  const std::vector<Ref<Canvas>> canvases = level.Canvases();
  UiLayout layout;
  layout.Refresh(canvases, level.screen());
  const UiLayout::Stats first = layout.stats();
  for (auto _ : state) {
    layout.Refresh(canvases, level.screen());
    benchmark::DoNotOptimize(layout.items().data());
  }
  state.counters["elements"] = double(first.placements);
  state.counters["placed_per_refresh"] = double(layout.stats().placements - first.placements) / double(state.iterations());
}
BENCHMARK(BM_Level0HudRefresh)->Unit(benchmark::kMicrosecond);

void BM_Level0HudFromScratch(benchmark::State& state) {
  Level0Hud level;
  if (!level.ok(state)) return;
  const std::vector<Ref<Canvas>> canvases = level.Canvases();
  UiLayout layout;
  for (auto _ : state) {
    layout.Clear();
    layout.Refresh(canvases, level.screen());
    benchmark::DoNotOptimize(layout.items().data());
  }
  state.counters["elements"] = double(layout.stats().placements) / double(state.iterations());
}
BENCHMARK(BM_Level0HudFromScratch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks

// The UI's kept layout on the level's own HUD: Level0 loaded as the headless game runs it and
// its first second played, then the HUD's layout refreshed with nothing changed (what a hit
// test or a draw pays now) against laid out from scratch (what every frame paid before).
// Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/level_session.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace ks {
namespace {

class Level0Hud {
public:
  Level0Hud() : session_("Level0") {
    if (session_.ok()) session_.Play(60);
  }
  bool ok(benchmark::State& state) const { return session_.ok(state); }
  Engine& engine() { return session_.engine(); }
  Vec2 screen() { return engine().module<Input>()->screenSize(); }
  // The enabled canvases, as the UI system lists them.
  std::vector<Ref<Canvas>> Canvases() {
    std::vector<Ref<Canvas>> out;
    for (Canvas* c : engine().FindObjectsOfType<Canvas>())
      if (c->isActiveAndEnabled()) out.emplace_back(c);
    return out;
  }

private:
  bench::LevelSession session_;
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

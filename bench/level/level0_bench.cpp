// The level scene as the headless game runs it: the engine installed as the kerbside binary
// installs it (no window, no audio device), the game's classes and generators registered, and
// whatever scenes/Level0.scene.json holds today loaded and played at 1/60 s frames.
//   one fixed step of Level0 (fixed updates, physics step, contacts): budget 0.2 ms
//   headless simulation: at least 500 times real time
// Run with --benchmark_repetitions=5 and read the medians; the machine is shared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "bench/support/level_session.h"
#include "engine/core/engine.h"

namespace ks {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrame = bench::LevelSession::kFrame;

// Marks the start of each fixed step: the first fixed update of all.
class StepStart : public Component {
  KS_COMPONENT(StepStart, Component)

public:
  static Clock::time_point at;
  void FixedUpdate() override { at = Clock::now(); }
};
Clock::time_point StepStart::at;
void StepStart::Reflect(ClassBuilder<StepStart>& c) { c.Order(std::numeric_limits<int>::min()); }
KS_DEFINE_COMPONENT(StepStart)

// Marks the end of each fixed step: added after every other module, so after the physics step
// and its contact callbacks.
class StepEnd : public EngineModule {
public:
  int steps = 0;
  double seconds = 0;
  void OnFixedStep(Engine&) override {
    ++steps;
    seconds += std::chrono::duration<double>(Clock::now() - StepStart::at).count();
  }
};

std::size_t CountComponents(const Object& o) {
  std::size_t n = o.componentCount();
  for (std::size_t i = 0; i < o.childCount(); ++i) n += CountComponents(*o.GetChild(i));
  return n;
}

// One engine with Level0 loaded and its first second played; a fresh preference store each time.
class Level0 {
public:
  Level0() : session_("Level0", false, [this](Engine& e) { end_ = &e.AddModule(std::make_unique<StepEnd>()); }) {
    if (!session_.ok()) return;
    session_.engine().CreateObject("BenchStepStart")->AddComponent<StepStart>();
    session_.Play(60);
  }

  bool ok(benchmark::State& state) const { return session_.ok(state); }
  Engine& engine() { return session_.engine(); }
  // One headless frame; `fullSpeed` puts the time scale back to 1 first if the level changed it.
  void Frame(bool fullSpeed) {
    Engine& e = session_.engine();
    if (fullSpeed && e.time().timeScale() != 1) e.time().SetTimeScale(1);
    e.Frame(kFrame);
  }
  StepEnd& steps() { return *end_; }
  void Describe(benchmark::State& state) {
    Engine& e = session_.engine();
    std::size_t components = 0;
    for (Object* r : e.roots()) components += CountComponents(*r);
    state.counters["objects"] = double(e.objectCount());
    state.counters["components"] = double(components);
    state.counters["fixed_updating"] = double(e.listedFor(kFixedUpdateCallback));
    state.counters["updating"] = double(e.listedFor(kUpdateCallback));
    state.counters["late_updating"] = double(e.listedFor(kLateUpdateCallback));
    state.counters["gui"] = double(e.listedFor(kOnGUICallback));
  }

private:
  StepEnd* end_ = nullptr;
  bench::LevelSession session_;
};

// Each benchmark runs Level0 as a fresh player meets it (full_speed:0: its driving lesson holds
// an instruction in slow motion, 0.08, from about ten seconds in, as long as nobody taps it) and
// with the time scale held at 1 (full_speed:1: as once the player has tapped on and drives).

// One fixed step alone, timed from the first fixed update to the end of the physics step and
// its contact callbacks; frames without a step are run but not counted.
void BM_Level0FixedStep(benchmark::State& state) {
  Level0 level;
  if (!level.ok(state)) return;
  const bool fullSpeed = state.range(0) != 0;
  StepEnd& end = level.steps();
  for (auto _ : state) {
    const int before = end.steps;
    const double spent = end.seconds;
    while (end.steps == before) level.Frame(fullSpeed);
    state.SetIterationTime(end.seconds - spent);
  }
  level.Describe(state);
}
BENCHMARK(BM_Level0FixedStep)->ArgName("full_speed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One whole headless frame of 1/60 s (at full speed five frames in six carry a fixed step).
void BM_Level0Frame(benchmark::State& state) {
  Level0 level;
  if (!level.ok(state)) return;
  const bool fullSpeed = state.range(0) != 0;
  const uint64_t steps = level.engine().time().fixedStepCount();
  for (auto _ : state) level.Frame(fullSpeed);
  state.counters["steps_per_frame"] = double(level.engine().time().fixedStepCount() - steps) / double(state.iterations());
  level.Describe(state);
}
BENCHMARK(BM_Level0Frame)->ArgName("full_speed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 300 s of the headless runner's clock (18,000 frames of 1/60 s). "x_realtime" is those
// seconds per real second, the budget's measure; "game_s_per_s" counts game seconds instead,
// which fall behind while the level slows time down.
void BM_Level0RealTimeFactor(benchmark::State& state) {
  Level0 level;
  if (!level.ok(state)) return;
  const bool fullSpeed = state.range(0) != 0;
  constexpr double kSeconds = 300;
  const int frames = int(kSeconds / kFrame + 0.5);
  Time& time = level.engine().time();
  double game = 0, real = 0;
  for (auto _ : state) {
    const double g0 = time.timeExact();
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < frames; ++i) level.Frame(fullSpeed);
    real += std::chrono::duration<double>(Clock::now() - t0).count();
    game += time.timeExact() - g0;
  }
  state.counters["x_realtime"] = kSeconds * double(state.iterations()) / real;
  state.counters["game_s_per_s"] = game / real;
  state.counters["time_scale"] = time.timeScale();
  level.Describe(state);
}
BENCHMARK(BM_Level0RealTimeFactor)->ArgName("full_speed")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ks

// One rendered frame of the real level scene at 1280x720: the game installed as the windowed
// runner installs it (RenderSystem and UI on an offscreen GLES context), whatever
// scenes/Level0.scene.json holds today loaded at stage 0 level 7 and played for two seconds,
// then each iteration is Engine::Frame plus Renderer::Finish, so the time is the whole frame:
// simulation, the driving camera, the corner map's camera and the HUD. Budget: 6 ms.
//   view:0 chase, view:1 cockpit, view:2 far (the three camera views of the HUD's button)
//   night:1 the night sky, street lamps on and the bus's headlights on
// Counters: draw calls, mesh items drawn and culled over all cameras, triangles, and the
// renderers submitted as parts of static batches.
// With KS_BENCH_SHOTS=DIR set, each case first writes DIR/level0_<view>_<day|night>.png,
// to compare pictures before and after a renderer change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/level_session.h"
#include "engine/app/app.h"
#include "engine/app/windowed.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components/render_system.h"
#include "engine/render/renderer.h"

namespace ks {
namespace {

class Level0View {
public:
  Level0View(int view, bool night) {
    Log::SetEcho(false);
    AppOptions options;
    options.width = 1280;
    options.height = 720;
    if (!OpenRenderContext(WindowConfigFor(options, /*offscreen=*/true), context_, error_)) return;
    session_ = std::make_unique<bench::LevelSession>("Level0", /*render=*/true, [&](Engine& e) {
      AttachRenderContext(e, context_);
      PlayerPrefs::SetInt("CurrentStage", 0);
      PlayerPrefs::SetInt("CurrentLevel", 7);  // a plain drive: no lesson panel over the view
      PlayerPrefs::SetInt("Time", night ? 2 : 1);
    });
    if (!session_->ok()) return;
    Engine& engine = session_->engine();
    session_->Play(30);
    Object* canvas = engine.Find("Canvas");
    Component* hud = canvas ? canvas->GetComponent("CanvasControlls") : nullptr;
    if (!hud) {
      error_ = "Level0 has no /Canvas CanvasControlls";
      return;
    }
    std::string err;
    if (view != 0 && !hud->CallOperation("EnableCamera", Value(view), &err)) {
      error_ = "EnableCamera: " + err;
      return;
    }
    if (night && !hud->CallOperation("HeadLight", Value(), &err)) {
      error_ = "HeadLight: " + err;
      return;
    }
    session_->Play(90);
    rs_ = engine.module<RenderSystem>();
    if (!rs_) {
      error_ = "no RenderSystem";
      return;
    }
    if (const char* shots = std::getenv("KS_BENCH_SHOTS"); shots && *shots) {
      const std::string file =
          Cat(shots, "/level0_", view == 0 ? "chase" : view == 1 ? "cockpit" : "far", night ? "_night" : "_day", ".png");
      if (!rs_->WriteScreenshot(file, err)) {
        error_ = "screenshot: " + err;
        return;
      }
    }
    ok_ = true;
  }

  // False, with the benchmark skipped and the reason given (the session's own when the scene
  // did not load), unless the level is drawing in the asked view.
  bool ok(benchmark::State& state) const {
    if (session_ && !session_->ok(state)) return false;
    if (!ok_) state.SkipWithError(error_.c_str());
    return ok_;
  }
  // Not inlined, so that `valgrind --tool=callgrind --collect-atstart=no
  // --toggle-collect='*Level0View::Frame*'` (with LP_NUM_THREADS=0, which rasterizes on this
  // thread) counts the frames alone.
  [[gnu::noinline]] void Frame() {
    session_->engine().Frame(bench::LevelSession::kFrame);
    context_.renderer->Finish();
  }
  void Describe(benchmark::State& state) const {
    const FrameStats& s = rs_->stats();
    state.counters["cameras"] = s.cameras;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["drawn"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = double(s.triangles);
    state.counters["batched"] = rs_->staticBatches().partsDrawn();
  }

private:
  RenderContext context_;  // outlives the session's engine, which draws through it
  std::unique_ptr<bench::LevelSession> session_;
  RenderSystem* rs_ = nullptr;
  bool ok_ = false;
  std::string error_;
};

void BM_Level0RenderedFrame(benchmark::State& state) {
  Level0View level(int(state.range(0)), state.range(1) != 0);
  if (!level.ok(state)) return;
  for (int i = 0; i < 5; ++i) level.Frame();
  for (auto _ : state) level.Frame();
  level.Describe(state);
}
BENCHMARK(BM_Level0RenderedFrame)
    ->ArgNames({"view", "night"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace ks

// The UI's kept layout on a HUD the size of the level's (four canvases, about 170 elements
// in three levels): a refresh when nothing changed, when one button moved, when a panel moved
// (it and everything below it), when an element was shown or hidden (its canvas is walked
// again), when the screen turned (everything placed), and laying out from scratch, which is
// what every frame used to cost. A headless frame without pointers reads nothing and so lays
// out nothing.
//   refresh of an unchanged HUD: well under the from-scratch layout
// Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace ks {
namespace {

// Four canvases; each has six panels of six buttons, every button with a label.
class Hud {
public:
  Hud() {
    Log::SetEcho(false);
    RegisterUiClasses();
    input_ = &engine_.AddModule(std::make_unique<Input>());
    ui_ = &engine_.AddModule(std::make_unique<UISystem>());
    input_->SetScreenSize({2340, 1080});
    for (int c = 0; c < 4; ++c) {
      Object* canvas = engine_.CreateObject("Canvas");
      canvas->AddComponent<Canvas>()->sortingOrder = c % 2;
      for (int p = 0; p < 6; ++p) {
        Object* panel = Element(canvas, {0.15f * float(p + 1), 0.5f}, {0, 0}, {180, 600});
        panels_.push_back(panel);
        for (int b = 0; b < 6; ++b) {
          Object* button = Element(panel, {0.5f, 1}, {0, -50.0f - 90.0f * float(b)}, {160, 80});
          buttons_.push_back(button);
          Element(button, {0.5f, 0.5f}, {0, 0}, {120, 30});
        }
      }
    }
    engine_.Frame(1.0 / 60);
    ui_->Raycast(engine_, {0, 0});
  }

  Engine& engine() { return engine_; }
  UISystem& ui() { return *ui_; }
  std::vector<Object*>& panels() { return panels_; }
  std::vector<Object*>& buttons() { return buttons_; }
  std::vector<Ref<Canvas>> Canvases() const {
    std::vector<Ref<Canvas>> out;
    for (Object* r : engine_.roots())
      if (Canvas* c = r->GetComponent<Canvas>()) out.emplace_back(c);
    return out;
  }

private:
  Object* Element(Object* parent, Vec2 anchor, Vec2 at, Vec2 size) {
    Object* o = engine_.CreateObject("Element", parent);
    o->AddComponent<UIRect>()->Anchor(anchor, anchor).At(at).Size(size);
    o->AddComponent<UIImage>();
    return o;
  }

  Engine engine_;
  Input* input_ = nullptr;
  UISystem* ui_ = nullptr;
  std::vector<Object*> panels_, buttons_;
};

void Report(benchmark::State& state, Hud& hud, const UiLayout::Stats& before, const UiLayout::Stats& after) {
  const double n = double(state.iterations());
  state.counters["placed_per_refresh"] = double(after.placements - before.placements) / n;
  state.counters["walks_per_refresh"] = double(after.walks - before.walks) / n;
  state.counters["elements"] = double(hud.engine().objectCount());
}

enum Change { kNothing, kOneButton, kOnePanel, kShowHide, kScreen };

void BM_UiRefresh(benchmark::State& state) {
  Hud hud;
  const auto change = Change(state.range(0));
  const std::vector<Ref<Canvas>> canvases = hud.Canvases();
  UiLayout layout;
  Vec2 screen{2340, 1080};
  layout.Refresh(canvases, screen);
  const UiLayout::Stats before = layout.stats();
  int i = 0;
  for (auto _ : state) {
    ++i;
    switch (change) {
      case kNothing: break;
      case kOneButton: hud.buttons()[7]->GetComponent<UIRect>()->anchoredPosition.x = float(i & 1); break;
      case kOnePanel: hud.panels()[3]->GetComponent<UIRect>()->anchoredPosition.x = float(i & 1); break;
      case kShowHide: hud.buttons()[7]->SetActive((i & 1) != 0); break;
      case kScreen: screen = (i & 1) ? Vec2(1280, 720) : Vec2(2340, 1080); break;
    }
    layout.Refresh(canvases, screen);
    benchmark::DoNotOptimize(layout.items().data());
  }
  Report(state, hud, before, layout.stats());
}
BENCHMARK(BM_UiRefresh)->ArgName("change")->Arg(kNothing)->Arg(kOneButton)->Arg(kOnePanel)->Arg(kShowHide)->Arg(kScreen)
    ->Unit(benchmark::kMicrosecond);

// The whole HUD laid out anew each time: the per-frame cost before the layout was kept.
void BM_UiLayoutFromScratch(benchmark::State& state) {
  Hud hud;
  const std::vector<Ref<Canvas>> canvases = hud.Canvases();
  UiLayout layout;
  for (auto _ : state) {
    layout.Clear();
    layout.Refresh(canvases, {2340, 1080});
    benchmark::DoNotOptimize(layout.items().data());
  }
  Report(state, hud, {}, layout.stats());
}
BENCHMARK(BM_UiLayoutFromScratch)->Unit(benchmark::kMicrosecond);

// A hit test as a pointer's down makes it, refresh included, on an unchanged HUD.
void BM_UiRaycast(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui().Raycast(hud.engine(), {600, 500}));
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

// A headless frame of the HUD without pointers: nothing reads the layout.
void BM_UiHeadlessFrame(benchmark::State& state) {
  Hud hud;
  const UiLayout::Stats before = hud.ui().layout().stats();
  for (auto _ : state) hud.engine().Frame(1.0 / 60);
  state.counters["refreshes_per_frame"] =
      double(hud.ui().layout().stats().refreshes - before.refreshes) / double(state.iterations());
}
BENCHMARK(BM_UiHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks

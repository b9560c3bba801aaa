// One rendered frame of a 2,000-object city grid (boxes of four materials, sun, fog, sky) at
// 1280x720, offscreen. Each iteration submits, renders and waits for the GPU (Renderer::Finish),
// so the time is the whole frame, not just command submission. Counters: draw calls, objects
// drawn and culled, and heap allocations per frame (operator new is counted here).
#include "bench/render/allocation_counter.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace ks {
namespace {

struct Bench {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<Mesh> box;
  std::shared_ptr<Material> materials[4];
  std::shared_ptr<Material> sky;
  std::vector<Mat4> models;
  Camera street, overview;
  std::string error;

  Bench() {
    WindowConfig c;
    c.width = 1280;
    c.height = 720;
    c.offscreen = true;
    c.vsync = false;
    c.frameCap = 0;
    window = Window::Create(c, error);
    if (!window) return;
    renderer = Renderer::Create(error);
    if (!renderer) return;
    box = renderer->CreateMesh(MakeBox(), error);
    const Color colors[4] = {{0.9f, 0.8f, 0.6f, 1}, {0.7f, 0.4f, 0.3f, 1}, {0.6f, 0.7f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
      materials[i] = std::make_shared<Material>("block");
      materials[i]->color = colors[i];
    }
    sky = MakeDaySkyMaterial();
    // A 50 x 40 grid of blocks of varied height, as a city.
    std::uint32_t rng = 1;
    auto rnd = [&] {
      rng = rng * 1664525u + 1013904223u;
      return float(rng >> 8) / 16777216.0f;
    };
    for (int gz = 0; gz < 40; ++gz) {
      for (int gx = 0; gx < 50; ++gx) {
        const float h = 4 + 30 * rnd() * rnd();
        Mat4 m(1);
        m[0][0] = 8;
        m[1][1] = h;
        m[2][2] = 8;
        m[3] = Vec4(float(gx - 25) * 12.0f, h * 0.5f, float(gz - 8) * 12.0f, 1);
        models.push_back(m);
      }
    }
    street.position = {6, 12, -20};
    street.rotation = EulerToQuat({12, 0, 0});
    street.farClip = 600;
    // High above the south edge, looking over the whole grid: nothing is culled.
    overview.position = {0, 320, -200};
    overview.rotation = EulerToQuat({50, 0, 0});
    overview.farClip = 1200;
  }
  bool Ok() const { return window && renderer && box; }

  void Frame(const Camera& camera, std::size_t count) {
    Renderer& r = *renderer;
    r.BeginFrame(window->DrawableWidth(), window->DrawableHeight());
    EnvironmentSettings& s = r.Environment();
    s.sky = sky;
    s.fog = {true, FogMode::ExponentialSquared, {0.557f, 0.663f, 0.698f, 1}, 0.004f, 0, 300};
    Light sun;
    sun.type = LightType::Directional;
    sun.direction = glm::normalize(Vec3(-0.5f, -0.7f, 0.5f));
    r.AddLight(sun);
    for (std::size_t i = 0; i < std::min(count, models.size()); ++i) r.Submit(*box, *materials[i % 4], models[i]);
    r.RenderCamera(camera);
  }
};

Bench& Get() {
  static Bench b;
  return b;
}

void RunFrames(benchmark::State& state, const Camera& camera, std::size_t count) {
  Bench& b = Get();
  if (!b.Ok()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) {  // warm the driver's shader caches and our vectors
    b.Frame(camera, count);
    b.renderer->Finish();
    b.renderer->EndFrame();
  }
  const long long before = bench::AllocationCount();
  for (auto _ : state) {
    b.Frame(camera, count);
    b.renderer->Finish();
    b.renderer->EndFrame();
  }
  const FrameStats& st = b.renderer->Stats();
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["drawn"] = st.instances;
  state.counters["culled"] = st.culled;
  state.counters["allocs/frame"] = double(bench::AllocationCount() - before) / double(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_Frame2000BoxesStreetView(benchmark::State& state) { RunFrames(state, Get().street, 2000); }
BENCHMARK(BM_Frame2000BoxesStreetView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Frame2000BoxesAllVisible(benchmark::State& state) { RunFrames(state, Get().overview, 2000); }
BENCHMARK(BM_Frame2000BoxesAllVisible)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor under every frame: clearing and the full-screen sky, no objects.
void BM_FrameSkyOnly(benchmark::State& state) { RunFrames(state, Get().street, 0); }
BENCHMARK(BM_FrameSkyOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The store-artwork capture: a camera rendered into a 2550 x 3300 target and read back.
void BM_HighResCapture(benchmark::State& state) {
  Bench& b = Get();
  if (!b.Ok()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  Image img;
  std::string error;
  for (auto _ : state) {
    b.Frame(b.street, 2000);
    if (!b.renderer->CaptureCamera(b.street, 2550, 3300, img, error)) state.SkipWithError(error.c_str());
    b.renderer->EndFrame();
  }
}
BENCHMARK(BM_HighResCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace ks

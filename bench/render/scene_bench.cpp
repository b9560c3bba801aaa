// One engine frame of a 2,000-object scene drawn through the scene components at 1280x720:
// 2,000 MeshRenderers (a 50 x 40 city grid of boxes in four shared materials), a sun Light,
// a Camera, fog and sky from EngineSettings, all handed over by the RenderSystem. Each
// iteration is Engine::Frame plus Renderer::Finish, so the time is the whole frame. Runs in a
// window when DISPLAY is set (xvfb-run), offscreen otherwise. Counters: draw calls, objects
// drawn and culled, heap allocations per frame.
#include "bench/render/allocation_counter.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/render_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace ks {
namespace {

struct SceneBench {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  RenderSystem* rs = nullptr;
  CameraComponent* camera = nullptr;
  std::string error;

  SceneBench() {
    WindowConfig c;
    c.width = 1280;
    c.height = 720;
    c.offscreen = !std::getenv("DISPLAY");
    c.vsync = false;
    c.frameCap = 0;
    c.resizable = false;
    window = Window::Create(c, error);
    if (!window) return;
    renderer = Renderer::Create(error);
    if (!renderer) return;
    engine = std::make_unique<Engine>();
    engine->AddModule(std::make_unique<Input>()).SetScreenSize({float(window->DrawableWidth()), float(window->DrawableHeight())});
    rs = &engine->AddModule(std::make_unique<RenderSystem>());
    rs->AttachRenderer(renderer.get());

    RenderSettings& s = engine->settings().render;
    s.skybox = "DaySky";
    s.fog = true;
    s.fogColor = {0.557f, 0.663f, 0.698f, 1};
    s.fogDensity = 0.004f;
    Object* sun = engine->CreateObject("Sun");
    sun->SetEulerAngles({44, -35, 0});
    sun->AddComponent<LightComponent>()->lightType = LightKind::Directional;

    const Color colors[4] = {{0.9f, 0.8f, 0.6f, 1}, {0.7f, 0.4f, 0.3f, 1}, {0.6f, 0.7f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    std::shared_ptr<MaterialAsset> materials[4];
    for (int i = 0; i < 4; ++i) {
      Material m("block");
      m.color = colors[i];
      materials[i] = std::make_shared<MaterialAsset>(m);
    }
    std::uint32_t rng = 1;
    auto rnd = [&] {
      rng = rng * 1664525u + 1013904223u;
      return float(rng >> 8) / 16777216.0f;
    };
    Object* city = engine->CreateObject("City");
    for (int gz = 0; gz < 40; ++gz)
      for (int gx = 0; gx < 50; ++gx) {
        const float h = 4 + 30 * rnd() * rnd();
        Object* o = engine->CreateObject("Block", city);
        o->SetLocalPosition({float(gx - 25) * 12.0f, h * 0.5f, float(gz - 8) * 12.0f});
        o->SetLocalScale({8, h, 8});
        auto* r = o->AddComponent<MeshRenderer>();
        r->primitive = "Cube";
        r->sharedMaterial = materials[(gx + gz) % 4];
      }
    Object* cam = engine->CreateObject("Camera");
    camera = cam->AddComponent<CameraComponent>();
    camera->farClipPlane = 600;
  }
  bool Ok() const { return engine != nullptr; }
  void View(const Vec3& at, const Vec3& euler, float far) {
    camera->object().SetPosition(at);
    camera->object().SetEulerAngles(euler);
    camera->farClipPlane = far;
  }
};

SceneBench& Get() {
  static SceneBench b;
  return b;
}

void RunFrames(benchmark::State& state) {
  SceneBench& b = Get();
  if (!b.Ok()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) {  // shader variants, primitive uploads, vector capacities
    b.engine->Frame(1.0 / 60);
    b.renderer->Finish();
  }
  const long long before = bench::AllocationCount();
  for (auto _ : state) {
    b.engine->Frame(1.0 / 60);
    b.renderer->Finish();
  }
  const FrameStats& st = b.rs->stats();
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["drawn"] = st.instances;
  state.counters["culled"] = st.culled;
  state.counters["allocs/frame"] = double(bench::AllocationCount() - before) / double(std::max<std::int64_t>(state.iterations(), 1));
}

// From the street, as the player sees it: most of the city is outside the view.
void BM_SceneFrame2000StreetView(benchmark::State& state) {
  if (Get().Ok()) Get().View({6, 12, -20}, {12, 0, 0}, 600);
  RunFrames(state);
}
BENCHMARK(BM_SceneFrame2000StreetView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// High above the south edge: every object is drawn.
void BM_SceneFrame2000AllVisible(benchmark::State& state) {
  if (Get().Ok()) Get().View({0, 320, -200}, {50, 0, 0}, 1200);
  RunFrames(state);
}
BENCHMARK(BM_SceneFrame2000AllVisible)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace ks

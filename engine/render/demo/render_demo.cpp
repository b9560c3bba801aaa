// ks_render_demo: renders the demo street by day and by night into PNG files.
//   ks_render_demo [--out DIR] [--size WIDTHxHEIGHT]
// Runs without a display (SDL's offscreen driver). Exit status 2 when no GL context opens.
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/demo/street_scene.h"
#include "engine/render/renderer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  using namespace ks;
  std::string outDir = ".";
  int width = 1280, height = 720;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      outDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "ks_render_demo: --size wants WIDTHxHEIGHT within 16..8192, got '%s'\n", argv[i]);
        return 1;
      }
    } else {
      std::fprintf(stderr, "usage: ks_render_demo [--out DIR] [--size WIDTHxHEIGHT]\n");
      return 1;
    }
  }

  WindowConfig config;
  config.title = "ks_render_demo";
  config.width = width;
  config.height = height;
  config.offscreen = true;
  config.vsync = false;
  config.frameCap = 0;
  config.resizable = false;
  std::string error;
  auto window = Window::Create(config, error);
  if (!window) {
    std::fprintf(stderr, "ks_render_demo: %s\n", error.c_str());
    return 2;
  }
  auto renderer = Renderer::Create(error);
  if (!renderer) {
    std::fprintf(stderr, "ks_render_demo: %s\n", error.c_str());
    return 1;
  }
  demo::StreetScene scene;
  if (!scene.Build(*renderer, error)) {
    std::fprintf(stderr, "ks_render_demo: %s\n", error.c_str());
    return 1;
  }
  Log::Info("rendering on ", window->GlRenderer(), " (", window->GlVersion(), "), driver ", window->VideoDriver());

  // The street by day and by night, then the sky close up: the main camera lifted and turned
  // toward the sun and the moon. Each view is drawn three times and the last one is timed and
  // saved: the first draws also build shader variants in the driver.
  for (int pass = 0; pass < 12; ++pass) {
    const int shot = pass / 3;
    const bool last = pass % 3 == 2;
    const bool night = shot % 2 == 1;
    const bool skyView = shot >= 2;
    scene.SetNight(night);
    if (pass % 3 == 0)
      for (int i = 0; i < 300; ++i) scene.Update(1.0f / 60.0f);  // let the smoke build up
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    const auto t0 = std::chrono::steady_clock::now();
    renderer->BeginFrame(w, h);
    scene.Submit(*renderer);
    Camera view = scene.mainCamera;
    if (skyView) {
      const Vec3 disc = glm::normalize(renderer->Environment().sky->sky.discDirection);
      view.position += Vec3(0, 30, 0);
      view.rotation = glm::quatLookAtLH(glm::normalize(disc + Vec3(0, -0.25f, 0)), Vec3(0, 1, 0));
    }
    const Camera cameras[2] = {view, scene.mapCamera};
    renderer->Render(cameras);

    SpriteBatch& hud = renderer->Sprites();
    hud.Begin(w, h);
    const float map = std::min(w, h) * 0.3f, pad = 16;
    hud.DrawRect({float(w) - map - pad - 4, pad - 4, map + 8, map + 8}, {0.05f, 0.05f, 0.06f, 0.75f});
    hud.DrawImage({float(w) - map - pad, pad, map, map}, *scene.minimap->ColorTexture(), {1, 1, 1, 1});
    hud.DrawRect({pad, float(h) - pad - 18, 220, 18}, {0, 0, 0, 0.5f});
    hud.DrawRect({pad + 3, float(h) - pad - 15, 150, 12}, {0.3f, 0.85f, 0.35f, 0.9f});
    hud.End();

    Image image;
    if (!renderer->ReadPixels(nullptr, image, error)) {
      std::fprintf(stderr, "ks_render_demo: %s\n", error.c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const FrameStats& st = renderer->Stats();
    renderer->EndFrame();
    window->Present();
    if (!last) continue;
    const std::string path = outDir + "/render_" + (night ? "night" : "day") + (skyView ? "_sky.png" : ".png");
    if (!WritePng(path, image, error)) {
      std::fprintf(stderr, "ks_render_demo: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %dx%d, %.1f ms (with read-back), %d draw calls, %d instances, %lld triangles, %d culled\n",
                path.c_str(), w, h, ms, st.drawCalls, st.instances, st.triangles, st.culled);
  }
  return 0;
}

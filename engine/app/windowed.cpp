/*
 * Opens a window with a renderer on its context, connects both to an engine, and runs the game in
 * real time until the user quits. RunWindowed is the full path: find the data, open the context,
 * bind the preferences, install the modules, load the first scene, then loop over frame, optional
 * screenshot and present. The other public functions are the separate steps for callers that build
 * their own engine. The engine and its callbacks keep raw pointers to the window and renderer, so
 * the RenderContext must outlive the engine.
 */
#include "engine/app/windowed.h"

#include <SDL.h>

#include <cstdio>
#include <iostream>

#include "engine/app/app.h"
#include "engine/app/harness.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/device_services.h"
#include "engine/platform/sdl_input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace ks {
namespace fs = std::filesystem;

RenderContext::RenderContext() = default;
RenderContext::~RenderContext() {
  renderer.reset();  // before its context goes with the window
  window.reset();
}
RenderContext::RenderContext(RenderContext&&) noexcept = default;
RenderContext& RenderContext::operator=(RenderContext&&) noexcept = default;

WindowConfig WindowConfigFor(const AppOptions& options, bool offscreen) {
  WindowConfig c;
  c.width = options.width;
  c.height = options.height;
  // A request for 720x1280 opens as 1280x720. A square size is left alone.
  if (c.width < c.height) {
    // The game is played in landscape; a portrait size is the same device turned.
    Log::Info("window ", c.width, "x", c.height, " is portrait; opening ", c.height, "x", c.width, " (the game is played in landscape)");
    std::swap(c.width, c.height);
  }
  // Any other text, including none, leaves the aspect at the WindowConfig default.
  if (options.aspect == "16:9") c.aspect = AspectPreset::Wide16x9;
  else if (options.aspect == "19.5:9") c.aspect = AspectPreset::Wide19_5x9;
  else if (options.aspect == "4:3") c.aspect = AspectPreset::Tablet4x3;
  c.offscreen = offscreen;
  c.vsync = !offscreen;
  c.frameCap = offscreen ? 0 : 60;
  c.resizable = !offscreen;
  return c;
}

// On success both members of out are set; on failure both are empty. The window comes first
// because the renderer starts on its GL context.
bool OpenRenderContext(const WindowConfig& config, RenderContext& out, std::string& error) {
  out.window = Window::Create(config, error);
  if (!out.window) return false;
  out.renderer = Renderer::Create(error);
  if (!out.renderer) {
    // The message asks the window for its GL renderer name, so it is built before the window is
    // released.
    error = Cat("the renderer cannot start on ", out.window->GlRenderer(), ": ", error);
    out.window.reset();
    return false;
  }
  return true;
}

// Modules that the engine lacks are skipped, so the engine's modules must be installed before this
// call. A missing RenderSystem is logged, since the run would show nothing.
void AttachRenderContext(Engine& engine, RenderContext& ctx) {
  const Vec2 drawable(float(ctx.window->DrawableWidth()), float(ctx.window->DrawableHeight()));
  if (Input* in = engine.module<Input>()) in->SetScreenSize(drawable);
  if (RenderSystem* rs = engine.module<RenderSystem>()) rs->AttachRenderer(ctx.renderer.get());
  else Log::Error("this engine has no RenderSystem: nothing will be drawn");
  if (UISystem* ui = engine.module<UISystem>()) ui->AttachRenderer(ctx.renderer.get());
  // Frame cap and display rate concern a real window, so an offscreen run keeps the device backend
  // it already has.
  if (ctx.window->Offscreen()) return;
  if (DeviceServices* ds = engine.module<DeviceServices>()) {
    Window* w = ctx.window.get();
    ds->SetBackend(std::make_unique<SdlDeviceBackend>([w](int fps) { w->SetFrameCap(fps); }));
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(w->Handle());
    // SDL reports a refresh rate of 0 when it does not know it, and a negative display index on
    // failure. In both cases the display rate stays as it was.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) ds->SetDisplayRate(mode.refresh_rate);
  }
}

void AddEventPump(Engine& engine, RenderContext& ctx) {
  engine.AddModule(std::make_unique<SdlEventModule>(ctx.window->Handle()));
}

void InstallRenderHooks(Engine& engine, RenderContext& ctx, HarnessHooks& hooks, bool present) {
  RenderSystem* rs = engine.module<RenderSystem>();
  if (!rs) return;
  // The hook keeps a raw pointer to the RenderSystem, so it must not be called once the engine is
  // gone.
  hooks.screenshot = [rs](const std::string& file, std::string& error) { return rs->WriteScreenshot(file, error); };
  if (present) rs->SetPresenter([w = ctx.window.get()] { w->Present(); });
}

namespace {

bool HoldsGameData(const fs::path& p) {
  // The error_code overload turns an unreadable path into false instead of an exception.
  std::error_code ec;
  return !p.empty() && fs::exists(p / "scenes" / "build.json", ec);
}

// Writes the picture now on screen to <dir>/shot-NNNN.png.
void PeriodicShot(RenderSystem& rs, const fs::path& dir, int& count) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  char name[32];
  // The number goes up before the write, so the first file is shot-0001.png and a failed write
  // still uses up its number.
  std::snprintf(name, sizeof name, "shot-%04d.png", ++count);
  std::string error;
  if (!rs.WriteScreenshot((dir / name).string(), error)) Log::Error("--screenshot-every: ", error);
  else if (count == 1) Log::Info("writing screenshots to ", dir.string());
}

}  // namespace

int RunWindowed(const AppOptions& options, const GameDefinition& game, const char* argv0) {
  const fs::path root = options.dataRoot.empty() ? FindDataRoot(argv0) : options.dataRoot;
  if (!HoldsGameData(root)) {
    std::cerr << "kerbside: cannot find the game's data (scenes/build.json); set --data-root\n";
    return 2;
  }
  RenderContext ctx;
  std::string error;
  if (!OpenRenderContext(WindowConfigFor(options, /*offscreen=*/false), ctx, error)) {
    std::cerr << "kerbside: " << error << "\n";
    return 2;
  }
  const fs::path dataDir = options.dataDir.empty() ? DefaultUserDataDir() : options.dataDir;
  // Bound before the engine is built and unbound after it is destroyed, so modules and components
  // can reach the preferences during their whole life, teardown included.
  Prefs prefs(dataDir / "prefs.sqlite");
  PlayerPrefs::Bind(&prefs);
  int status = 0;
  {
    // The inner scope destroys the engine while the window, renderer and preferences it points to
    // still exist.
    Engine engine;
    // Before Input, so the events of this frame are applied in this frame.
    SdlEventModule& events = engine.AddModule(std::make_unique<SdlEventModule>(ctx.window->Handle()));
    InstallEngine(engine, root, /*headless=*/false, /*render=*/true);
    AttachRenderContext(engine, ctx);
    if (game.install) game.install(engine);
    // Written before the scene loads, so that objects reading the stage as they start see the
    // chosen one. A negative stage means none was asked for.
    if (options.stage >= 0) PlayerPrefs::SetInt("CurrentStage", options.stage);
    RenderSystem& rs = *engine.module<RenderSystem>();
    Window* window = ctx.window.get();
    rs.SetPresenter([window] { window->Present(); });

    const std::string first = options.firstScene.empty() ? game.firstScene : options.firstScene;
    if (!engine.scenes().LoadNow(first, &error)) {
      std::cerr << "kerbside: cannot load scene '" << first << "': " << error << "\n";
      status = 2;
    } else {
      const double freq = double(SDL_GetPerformanceFrequency());
      std::uint64_t last = SDL_GetPerformanceCounter();
      // No frame has been measured yet, so the first one is taken to last a sixtieth of a second.
      double dt = 1.0 / 60.0;
      double nextShot = options.screenshotEvery;
      int shots = 0;
      while (!events.quitRequested()) {
        engine.Frame(dt);
        // The shot is taken between drawing and presenting, because a back buffer's contents are
        // not guaranteed after a swap.
        if (options.screenshotEvery > 0 && engine.time().realtimeExact() >= nextShot) {
          PeriodicShot(rs, dataDir / "screenshots", shots);
          nextShot += options.screenshotEvery;
          // After a stall, the next one is an interval from now rather than a burst.
          if (nextShot <= engine.time().realtimeExact()) nextShot = engine.time().realtimeExact() + options.screenshotEvery;
        }
        rs.PresentNow();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // The counters are subtracted as integers before the conversion, so large counter values
        // cost no precision. The time includes the wait in present.
        dt = double(now - last) / freq;
        last = now;
      }
    }
  }
  PlayerPrefs::Bind(nullptr);
  return status;
}

}  // namespace ks

// The windowed runner and the render context that scenario runs share with it.
//
// `kerbside` without --headless opens a landscape window (--size, --aspect), starts the
// renderer on its GLES 3.0 context, runs the engine with real frame times from the game's
// first scene (or --scene), and stops when the window is closed. Without any display (no
// DISPLAY or WAYLAND_DISPLAY, and no SDL_VIDEODRIVER=offscreen asked for) it says so in one
// line and exits with status 2 instead of waiting for one. --screenshot-every SECONDS writes
// the window to <data dir>/screenshots/shot-NNNN.png at that interval of real time, so a run
// under xvfb-run on a server can be watched.
//
// Module order in a rendering engine: the SDL event pump, then Input, then the RenderSystem,
// then the UI (InstallEngine keeps the last three in that order), so that this frame's
// events reach this frame's input and the UI draws over the world.
// Depends on engine/app, engine/platform, ks_window, ks_render_scene and ks_ui.
#pragma once
#include <memory>
#include <string>

#include "engine/platform/window.h"

namespace ks {

class Engine;
class Renderer;
struct AppOptions;
struct GameDefinition;
struct HarnessHooks;

// An open window (or offscreen surface) and the renderer on its context.
struct RenderContext {
  RenderContext();
  ~RenderContext();
  RenderContext(RenderContext&&) noexcept;
  RenderContext& operator=(RenderContext&&) noexcept;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

// The window the options ask for, in landscape (a portrait --size is turned). `offscreen`
// renders to an invisible surface that needs no display.
WindowConfig WindowConfigFor(const AppOptions& options, bool offscreen);
// False with one line in `error` when there is no display or no usable GLES 3.0 context.
bool OpenRenderContext(const WindowConfig& config, RenderContext& out, std::string& error);
// Points the engine's RenderSystem and UISystem at the context's renderer, keeps the input's
// screen size equal to the drawable size, and (for a real window) gives the device services
// the SDL backend and the window's frame cap.
void AttachRenderContext(Engine& engine, RenderContext& context);
// Adds the SDL event pump for the context's window (before Input: call before InstallEngine).
void AddEventPump(Engine& engine, RenderContext& context);
// The harness's screenshot hook, writing the picture drawn last. With `present`, each frame
// is shown in the window at the start of the next one, so the last picture stays readable
// between frames.
void InstallRenderHooks(Engine& engine, RenderContext& context, HarnessHooks& hooks, bool present);

int RunWindowed(const AppOptions& options, const GameDefinition& game, const char* argv0);

}  // namespace ks

/*
 * Opens an SDL window with an OpenGL ES 3 context and paces its frames. Create checks the
 * configuration and the display, starts SDL video, sets the context attributes, then makes the
 * window and the context, and finally applies vsync and the frame cap. Each failure fills the
 * error text and returns null, and the destructor undoes whatever steps were completed. Present
 * swaps the buffers and, when a cap is set, sleeps towards a running deadline that SetFrameCap
 * resets.
 */
#include "engine/platform/window.h"

#include "engine/core/log.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ks {
namespace {

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::string Lower(const char* s) {
  std::string out = s ? s : "";
  // The cast matters: tolower is undefined for negative values, which a plain char may hold.
  for (char& c : out) c = char(std::tolower((unsigned char)c));
  return out;
}

std::string ValidateConfig(const WindowConfig& c) {
  if (c.height < 1 || c.height > 16384) return Cat("window height ", c.height, " is outside 1..16384");
  // Width is checked only for the Custom preset, because the other presets work it out from the
  // height.
  if (c.aspect == AspectPreset::Custom && (c.width < 1 || c.width > 16384))
    return Cat("window width ", c.width, " is outside 1..16384");
  if (c.msaaSamples != 0 && c.msaaSamples != 2 && c.msaaSamples != 4)
    return Cat("window msaaSamples ", c.msaaSamples, " must be 0, 2 or 4");
  if (c.frameCap < 0 || c.frameCap > 1000) return Cat("window frameCap ", c.frameCap, " is outside 0..1000");
  return {};
}

}  // namespace

// Rounds to the nearest pixel: a height of 720 gives 1280 for 16:9, 1560 for 19.5:9 and 960 for
// 4:3. Custom has no ratio and gives -1, so callers must take the configured width instead.
int PresetWidth(AspectPreset preset, int height) {
  switch (preset) {
    case AspectPreset::Wide16x9: return int(std::lround(height * 16.0 / 9.0));
    case AspectPreset::Wide19_5x9: return int(std::lround(height * 19.5 / 9.0));
    case AspectPreset::Tablet4x3: return int(std::lround(height * 4.0 / 3.0));
    case AspectPreset::Custom: break;
  }
  return -1;
}

std::unique_ptr<Window> Window::Create(const WindowConfig& config, std::string& error) {
  error.clear();
  if (std::string bad = ValidateConfig(config); !bad.empty()) {
    error = bad;
    return nullptr;
  }
  const bool envOffscreen = Lower(std::getenv("SDL_VIDEODRIVER")) == "offscreen";
  const bool wantOffscreen = config.offscreen || envOffscreen;
#if defined(__linux__) && !defined(__ANDROID__)
  // SDL would quietly fall back to its offscreen driver here and the player would stare at
  // nothing; say what is missing instead.
  if (!wantOffscreen && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
    error =
        "no display: DISPLAY and WAYLAND_DISPLAY are not set; run under a desktop or xvfb-run, "
        "or set SDL_VIDEODRIVER=offscreen to render without one";
    return nullptr;
  }
#endif
  // The hint is read when SDL video starts, so it has to be set before SDL_InitSubSystem.
  if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

  std::unique_ptr<Window> w(new Window());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = Cat("cannot start SDL video: ", SDL_GetError());
    return nullptr;
  }
  // Set only after a successful start, so that the destructor does not quit a subsystem this
  // window never started.
  w->videoInit_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  w->driver_ = driver ? driver : "";
  if (w->driver_ == "dummy") {
    error = "SDL video driver 'dummy' has no OpenGL ES; use SDL_VIDEODRIVER=offscreen";
    return nullptr;
  }
  // Catches SDL choosing the offscreen driver by itself, which the check of the environment above
  // cannot foresee.
  if (w->driver_ == "offscreen" && !wantOffscreen) {
    error = Cat("no display could be opened (DISPLAY='", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "",
                "'); set SDL_VIDEODRIVER=offscreen to render without one");
    return nullptr;
  }
  w->offscreen_ = w->driver_ == "offscreen";

  // Attributes are global to SDL and must be in place before the window is created. The reset
  // drops values left by an earlier Create, such as multisampling when this configuration asks for
  // none.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (config.msaaSamples > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, config.msaaSamples);
  }

  int width = config.aspect == AspectPreset::Custom ? config.width : PresetWidth(config.aspect, config.height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.hidden || w->offscreen_) flags |= SDL_WINDOW_HIDDEN;
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                config.height, flags);
  if (!w->window_) {
    error = Cat("cannot open a ", width, "x", config.height, " window (driver ", w->driver_, "): ", SDL_GetError());
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = Cat("cannot create an OpenGL ES 3.0 context (driver ", w->driver_,
                config.msaaSamples ? Cat(", ", config.msaaSamples, "x MSAA") : std::string(), "): ", SDL_GetError());
    return nullptr;
  }
  // Creating the context also made it current, which glGetString and the swap interval below
  // depend on.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->glVersion_ = version ? version : "";
  w->glRenderer_ = renderer ? renderer : "";
  int major = 0;
  // The context may not be the version asked for, so the reported one is read: "OpenGL ES 3.2"
  // gives 3 and passes. An empty string or another prefix fails to match and is refused.
  if (std::sscanf(w->glVersion_.c_str(), "OpenGL ES %d", &major) != 1 || major < 3) {
    error = Cat("OpenGL ES 3.0 is needed but the context reports '", w->glVersion_, "'");
    return nullptr;
  }
  // A refused swap interval is not an error; the window is still returned.
  if (config.vsync) w->SetVsync(true);
  w->SetFrameCap(config.frameCap);
  return w;
}

// Releases in the reverse order of creation: the context needs its window, and both need the video
// subsystem.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The deadline moves on by one period each frame instead of being counted from the present time,
// so small delays do not add up. At a cap of 50 the period is 20 ms: a frame 5 ms late does not
// sleep, and the next one aims at the original schedule. The early return for a cap of 0 also
// keeps the division below from dividing by zero.
void Window::Present() {
  SDL_GL_SwapWindow(window_);
  if (frameCap_ <= 0) return;
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const std::uint64_t period = freq / std::uint64_t(frameCap_);
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (nextFrame_ == 0 || now > nextFrame_ + period) {
    // First frame, or a long stall: restart the cadence rather than rushing to catch up.
    nextFrame_ = now + period;
    return;
  }
  if (now < nextFrame_) {
    // Sleep, never spin: an idle menu must not hold a core.
    const std::uint64_t waitMs = (nextFrame_ - now) * 1000 / freq;
    if (waitMs > 0) SDL_Delay(Uint32(waitMs));
  }
  nextFrame_ += period;
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

// Takes window units, which on a high-DPI display can differ from the pixels that DrawableWidth
// and DrawableHeight return.
void Window::SetSize(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Log::Warning("Window::SetSize: ", width, "x", height, " is outside 1..16384; size unchanged");
    return;
  }
  SDL_SetWindowSize(window_, width, height);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Clamps instead of refusing: -5 becomes 0, no cap, and 2000 becomes 1000. Clearing the deadline
// makes the next Present start a new cadence with the new period.
void Window::SetFrameCap(int framesPerSecond) {
  frameCap_ = std::max(0, std::min(framesPerSecond, 1000));
  nextFrame_ = 0;
}

// Acts on the current context, and returns false when the driver refuses the interval.
bool Window::SetVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

}  // namespace ks

// The game window and its OpenGL ES 3.0 context (SDL2).
// Opens a resizable window of a given size or phone/tablet aspect, or an invisible offscreen
// surface through SDL's offscreen video driver (EGL, no display server needed), and presents
// frames with vsync and an optional frame cap. Events are not pumped here: the input module
// polls SDL, and the window reads its size from SDL when asked. Depends on SDL2 and ks_core.
// Must never pick a display on its own when none was given: without a display and without
// offscreen mode, Create fails at once with one message instead of guessing or hanging.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace ks {

// Landscape shapes of the devices the game targets; Custom keeps the configured width.
enum class AspectPreset { Custom, Wide16x9, Wide19_5x9, Tablet4x3 };

// Width of a landscape window of `height` pixels in `preset`'s shape (Custom: -1).
int PresetWidth(AspectPreset preset, int height);

struct WindowConfig {
  std::string title = "Kerbside";
  int width = 1280;
  int height = 720;
  AspectPreset aspect = AspectPreset::Custom;  // when set, width follows height in this shape
  bool resizable = true;
  bool vsync = true;
  int frameCap = 60;       // most frames per second Present lets through; 0: no cap
  bool offscreen = false;  // render to an invisible surface (SDL_VIDEODRIVER=offscreen)
  bool hidden = false;     // a real window that is not shown (tests under Xvfb)
  int msaaSamples = 0;     // 0, 2 or 4
};

class Window {
public:
  // Opens the window and makes its GLES 3.0 context current. On failure returns null and
  // puts the one reason in `error`; it logs nothing, so the caller reports it once.
  static std::unique_ptr<Window> Create(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the frame, then waits out the rest of the frame period when a cap is set.
  void Present();

  // Size in pixels of what the renderer draws into (differs from the window size on HiDPI).
  int DrawableWidth() const;
  int DrawableHeight() const;
  void SetSize(int width, int height);
  void SetTitle(const std::string& title);
  void SetFrameCap(int framesPerSecond);
  int FrameCap() const { return frameCap_; }
  // Returns false when the driver cannot change the swap interval (offscreen surfaces).
  bool SetVsync(bool on);

  bool Offscreen() const { return offscreen_; }
  const std::string& VideoDriver() const { return driver_; }
  const std::string& GlVersion() const { return glVersion_; }
  const std::string& GlRenderer() const { return glRenderer_; }
  SDL_Window* Handle() const { return window_; }

private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
  bool videoInit_ = false;
  int frameCap_ = 0;
  std::uint64_t nextFrame_ = 0;  // performance-counter tick the next frame may start at
  std::string driver_, glVersion_, glRenderer_;
};

}  // namespace ks

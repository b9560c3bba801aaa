// The SDL side of input: drains SDL's event queue into the engine's Input each frame.
//
// - Keys by their position on a US keyboard (so WASD and the bracket keys sit where players
//   expect on every layout), named as Input reads them: "A".."Z", "0".."9", "Left", "Right",
//   "Up", "Down", "Space", "Return", "Tab", "Backspace", "LeftShift", "RightShift",
//   "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftBracket", "RightBracket",
//   "PageUp", "PageDown", "Home", "End", "F1".."F12"; "Escape" is the back key and Android's
//   back button arrives as "Escape" too. Key repeats are dropped.
// - The mouse is pointer 0 while a button is held; its position is in drawable pixels with
//   the origin at the bottom-left, as Input expects.
// - Every finger is its own pointer, numbered from 1 in the order fingers touch (a number
//   is reused once its finger lifts), so one finger can hold a pedal while another turns the
//   wheel. Mouse events that SDL makes up from touches are dropped, so a tap is one pointer.
// - Window size changes set Input's screen size (drawable pixels); losing the focus lifts
//   every held key and pointer, so nothing stays pressed while the window is away.
// - The accelerometer and gyroscope, when the device has them, feed Input in g and radians
//   a second, turned to the screen's orientation. Without an accelerometer the bracket keys
//   tilt the device (Input::SetTiltKeysEnabled); without a gyroscope Page Up / Page Down
//   turn it about its x axis.
// - The window's close button (SDL_QUIT) asks the runner to stop.
//
// SdlEventModule runs this at the frame start; it must come before Input in the engine's
// module list. Depends on SDL2 and engine/input; knows nothing of the UI or rendering.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace ks {

class SdlInputPump {
public:
  // `window` (may be null) gives the drawable size for mouse coordinates; without one,
  // window coordinates are taken as pixels and Input's screen size as the drawable size.
  explicit SdlInputPump(SDL_Window* window = nullptr) : window_(window) {}
  ~SdlInputPump();
  SdlInputPump(const SdlInputPump&) = delete;
  SdlInputPump& operator=(const SdlInputPump&) = delete;

  // Opens the sensors SDL offers and turns on the desktop emulation for those it lacks.
  void OpenSensors(Input& input);
  // Polls every pending SDL event into `input`, then applies the emulated gyroscope keys.
  void Pump(Input& input);
  void Handle(const SDL_Event& e, Input& input);

  bool quitRequested() const { return quit_; }
  bool hasAccelerometer() const { return accel_ != nullptr; }
  bool hasGyroscope() const { return gyro_ != nullptr; }

  // The Input name of a key, or empty for keys the game has no name for.
  static std::string KeyName(SDL_Scancode scancode);

private:
  Vec2 MousePixels(int x, int y, const Input& input) const;
  Vec2 FingerPixels(float x, float y, const Input& input) const;
  void UpdateScreenSize(Input& input);
  void ReleaseAll(Input& input);
  Vec3 ToScreenAxes(Vec3 v) const;

  SDL_Window* window_;
  bool quit_ = false;
  unsigned mouseButtons_ = 0;
  Vec2 mousePos_{0, 0};
  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // (touch, finger) -> pointer id
  std::map<int, Vec2> fingerPos_;
  std::set<std::string> heldKeys_;
  SDL_Sensor* accel_ = nullptr;
  SDL_Sensor* gyro_ = nullptr;
  bool sensorsInit_ = false;
  bool emulateGyro_ = false;
};

class SdlEventModule final : public EngineModule {
public:
  explicit SdlEventModule(SDL_Window* window = nullptr) : pump_(window) {}
  void OnFrameStart(Engine& engine) override;
  SdlInputPump& pump() { return pump_; }
  bool quitRequested() const { return pump_.quitRequested(); }

private:
  SdlInputPump pump_;
  bool sensorsOpened_ = false;
};

}  // namespace ks

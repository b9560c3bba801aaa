/*
 * Turns SDL events into key, pointer, screen-size and sensor calls on the engine's Input. At each
 * frame start the module opens the sensors if that is still to be done, then pumps: every waiting
 * event goes through Handle, and the emulated gyroscope is set last from the keys then held. The
 * pump keeps its own record of held keys, mouse buttons and fingers, which lets it drop stray
 * releases and lift everything when the focus goes.
 */
#include "engine/platform/sdl_input.h"

#include <algorithm>

#include "engine/core/log.h"

namespace ks {
namespace {

struct NamedKey {
  SDL_Scancode code;
  const char* name;
};
const NamedKey kKeys[] = {
    {SDL_SCANCODE_LEFT, "Left"},          {SDL_SCANCODE_RIGHT, "Right"},          {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},          {SDL_SCANCODE_ESCAPE, "Escape"},        {SDL_SCANCODE_AC_BACK, "Escape"},
    {SDL_SCANCODE_SPACE, "Space"},        {SDL_SCANCODE_RETURN, "Return"},        {SDL_SCANCODE_KP_ENTER, "Return"},
    {SDL_SCANCODE_TAB, "Tab"},            {SDL_SCANCODE_BACKSPACE, "Backspace"},  {SDL_SCANCODE_LSHIFT, "LeftShift"},
    {SDL_SCANCODE_RSHIFT, "RightShift"},  {SDL_SCANCODE_LCTRL, "LeftControl"},    {SDL_SCANCODE_RCTRL, "RightControl"},
    {SDL_SCANCODE_LALT, "LeftAlt"},       {SDL_SCANCODE_RALT, "RightAlt"},        {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "RightBracket"}, {SDL_SCANCODE_PAGEUP, "PageUp"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_HOME, "Home"},          {SDL_SCANCODE_END, "End"},              {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_MINUS, "Minus"},        {SDL_SCANCODE_EQUALS, "Equals"},
};

// Emulated gyroscope: radians a second about x while Page Up / Page Down is held.
constexpr float kGyroKeyRate = 1.5f;

}  // namespace

// Sensors are closed before the subsystem that owns them is shut down, and the subsystem is quit
// only if this pump started it, since SDL counts each start against a quit.
SdlInputPump::~SdlInputPump() {
  if (accel_) SDL_SensorClose(accel_);
  if (gyro_) SDL_SensorClose(gyro_);
  if (sensorsInit_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

std::string SdlInputPump::KeyName(SDL_Scancode code) {
  // Letters, the digits 1 to 9 and F1 to F12 each form an unbroken run of scancodes, so the name
  // comes from the offset. SDL places 0 after 9, which is why it has its own test.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return std::string(1, char('A' + (code - SDL_SCANCODE_A)));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return std::string(1, char('1' + (code - SDL_SCANCODE_1)));
  if (code == SDL_SCANCODE_0) return "0";
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return Cat("F", 1 + (code - SDL_SCANCODE_F1));
  for (const NamedKey& k : kKeys)
    if (k.code == code) return k.name;
  return {};
}

// Keeps the first accelerometer and the first gyroscope that open. When the subsystem or a sensor
// fails to start, its pointer stays null and the keys stand in for it.
void SdlInputPump::OpenSensors(Input& input) {
  if (!sensorsInit_ && SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) sensorsInit_ = true;
  if (sensorsInit_) {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      const SDL_SensorType t = SDL_SensorGetDeviceType(i);
      if (t == SDL_SENSOR_ACCEL && !accel_) accel_ = SDL_SensorOpen(i);
      if (t == SDL_SENSOR_GYRO && !gyro_) gyro_ = SDL_SensorOpen(i);
    }
  }
  input.SetTiltKeysEnabled(!accel_);
  emulateGyro_ = !gyro_;
  UpdateScreenSize(input);
}

void SdlInputPump::UpdateScreenSize(Input& input) {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Falls back to the window's size when the drawable size is not positive. If that is not
  // positive either, Input keeps the size it had.
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  if (w > 0 && h > 0) input.SetScreenSize(Vec2(float(w), float(h)));
}

// Scales window units to drawable pixels and flips y. With an 800x600 window, a 1600x1200 drawable
// and the same screen size in Input, the point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 SdlInputPump::MousePixels(int x, int y, const Input& input) const {
  float sx = 1, sy = 1;
  if (window_) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
      sx = float(dw) / float(ww);
      sy = float(dh) / float(wh);
    }
  }
  const float height = input.screenSize().y;
  return {float(x) * sx, height - float(y) * sy};
}

// SDL gives finger positions as fractions of the window with y down. On a 1600x1200 screen (0.25,
// 0.25) becomes (400, 900); the clamp keeps a finger past the edge on the screen.
Vec2 SdlInputPump::FingerPixels(float x, float y, const Input& input) const {
  const Vec2 s = input.screenSize();
  return {std::clamp(x, 0.0f, 1.0f) * s.x, (1.0f - std::clamp(y, 0.0f, 1.0f)) * s.y};
}

// Turns x and y by a quarter or half turn and leaves z, which points out of the screen, alone. In
// landscape a device reading of (-1, 0, 0) becomes (0, -1, 0), which is down on the screen.
Vec3 SdlInputPump::ToScreenAxes(Vec3 v) const {
  // Sensors report in the device's portrait frame; the game reads them in the screen's.
  switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE: return {-v.y, v.x, v.z};          // right side up
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return {v.y, -v.x, v.z};  // left side up
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: return {-v.x, -v.y, v.z};
    default: return v;
  }
}

// Each pointer is lifted at its last known position. Clearing the records also means that a mouse
// or finger release arriving later finds no match in Handle and is not queued twice.
void SdlInputPump::ReleaseAll(Input& input) {
  for (const std::string& k : heldKeys_) input.QueueKey(k, false);
  heldKeys_.clear();
  if (mouseButtons_) input.QueuePointerUp(0, mousePos_);
  mouseButtons_ = 0;
  for (const auto& [key, id] : fingers_) input.QueuePointerUp(id, fingerPos_[id]);
  fingers_.clear();
  fingerPos_.clear();
}

void SdlInputPump::Handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        if (window_) UpdateScreenSize(input);
        else if (e.window.data1 > 0 && e.window.data2 > 0) input.SetScreenSize(Vec2(float(e.window.data1), float(e.window.data2)));
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll(input);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      const std::string name = KeyName(e.key.keysym.scancode);
      if (name.empty()) break;
      const bool down = e.type == SDL_KEYDOWN;
      input.QueueKey(name, down);
      if (down) heldKeys_.insert(name);
      else heldKeys_.erase(name);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // made up from a finger, which has its own pointer
      mousePos_ = MousePixels(e.button.x, e.button.y, input);
      // One bit per button makes the mouse a single pointer: it goes down with the first button
      // and up with the last. Press left, press right, release left: a bit is still set, so no
      // release is queued until right is let go too. The mask with 31 keeps the shift within the
      // width of the unsigned value.
      const unsigned bit = 1u << (e.button.button & 31u);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!mouseButtons_) input.QueuePointerDown(0, mousePos_);
        mouseButtons_ |= bit;
      } else if (mouseButtons_ & bit) {
        mouseButtons_ &= ~bit;
        if (!mouseButtons_) input.QueuePointerUp(0, mousePos_);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      mousePos_ = MousePixels(e.motion.x, e.motion.y, input);
      if (mouseButtons_) input.QueuePointerMove(0, mousePos_);
      break;
    case SDL_FINGERDOWN: {
      const auto key = std::make_pair(std::int64_t(e.tfinger.touchId), std::int64_t(e.tfinger.fingerId));
      if (fingers_.count(key)) break;
      // With fingers 1 and 2 down, lifting 1 frees that number and the next finger takes it while
      // 2 keeps its own. Numbering from 1 leaves 0 to the mouse.
      int id = 1;  // the lowest number no finger holds now
      while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
      fingers_[key] = id;
      const Vec2 p = FingerPixels(e.tfinger.x, e.tfinger.y, input);
      fingerPos_[id] = p;
      input.QueuePointerDown(id, p);
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const auto it = fingers_.find(std::make_pair(std::int64_t(e.tfinger.touchId), std::int64_t(e.tfinger.fingerId)));
      // A finger whose press was not recorded, or that ReleaseAll already lifted, is ignored.
      if (it == fingers_.end()) break;
      const int id = it->second;
      const Vec2 p = FingerPixels(e.tfinger.x, e.tfinger.y, input);
      fingerPos_[id] = p;
      if (e.type == SDL_FINGERMOTION) {
        input.QueuePointerMove(id, p);
      } else {
        input.QueuePointerUp(id, p);
        fingers_.erase(it);
        fingerPos_.erase(id);
      }
      break;
    }
    case SDL_SENSORUPDATE: {
      const Vec3 v(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]);
      // Events carry a sensor's instance id, not its device index, so they are matched against the
      // opened sensors. A device held upright in portrait reports about (0, 9.81, 0), which
      // reaches the game as (0, -1, 0).
      if (accel_ && e.sensor.which == SDL_SensorGetInstanceID(accel_))
        // SDL reports the push that holds the device up (+y upright); the game reads where
        // gravity pulls, in g.
        input.SetAcceleration(ToScreenAxes(-v / SDL_STANDARD_GRAVITY));
      else if (gyro_ && e.sensor.which == SDL_SensorGetInstanceID(gyro_))
        input.SetGyroRotationRate(ToScreenAxes(v));
      break;
    }
    default: break;
  }
}

void SdlInputPump::Pump(Input& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, input);
  if (emulateGyro_) {
    // Page Up alone gives 1, Page Down alone -1, both or neither 0. The rate is set every frame,
    // so releasing the key brings it back to zero.
    const float rate = float(heldKeys_.count("PageUp")) - float(heldKeys_.count("PageDown"));
    input.SetGyroRotationRate(Vec3(rate * kGyroKeyRate, 0, 0));
  }
}

void SdlEventModule::OnFrameStart(Engine& engine) {
  Input* input = engine.module<Input>();
  if (!input) return;
  if (!sensorsOpened_) {
    sensorsOpened_ = true;
    pump_.OpenSensors(*input);
  }
  pump_.Pump(*input);
}

}  // namespace ks

// Input state for one engine: keys, pointers (touches and the mouse), the axes "Horizontal",
// "Vertical" and "Mouse X", the accelerometer and the gyroscope. The platform layer (SDL) or a
// scenario feeds events; they take effect at the start of the next frame, so every component
// sees the same state for a whole frame. Knows nothing of SDL or the UI.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace ks {

struct Pointer {
  enum class Phase { Began, Moved, Stationary, Ended };
  int id = 0;
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
  Vec2 delta{0, 0};
  Phase phase = Phase::Began;
};

class Input final : public EngineModule {
public:
  // ---- feeding (platform, scenario harness); applied at the next frame start
  void QueueKey(std::string_view name, bool down);
  void QueuePointerDown(int id, Vec2 position);
  void QueuePointerMove(int id, Vec2 position);
  void QueuePointerUp(int id, Vec2 position);
  void SetAcceleration(Vec3 g) { acceleration_ = g; }
  void SetGyroRotationRate(Vec3 radPerSecond) { gyroRate_ = radPerSecond; }
  void SetScreenSize(Vec2 pixels) { screen_ = pixels; }
  // Desktop sensor emulation: keys that tilt the device (see README).
  void SetTiltKeysEnabled(bool on) { tiltKeys_ = on; }

  // ---- reading (components)
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  // Smoothed toward the keys' direction, like a joystick: -1 to 1.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* pointer(int id) const;
  int touchCount() const { return int(pointers_.size()); }
  Vec3 acceleration() const { return acceleration_; }
  Vec3 gyroRotationRate() const { return gyroRate_; }
  Vec2 screenSize() const { return screen_; }

  void OnFrameStart(Engine& engine) override;

private:
  struct Event {
    enum Kind { Key, Down, Move, Up } kind;
    std::string key;
    bool down = false;
    int id = 0;
    Vec2 pos{0, 0};
  };
  std::vector<Event> queue_;
  std::map<std::string, bool, std::less<>> held_;
  std::map<std::string, bool, std::less<>> downThisFrame_, upThisFrame_;
  std::vector<Pointer> pointers_;
  std::map<std::string, float, std::less<>> axes_;
  Vec3 acceleration_{0, -1, 0};  // lying flat, screen up... overwritten by the platform
  Vec3 gyroRate_{0, 0, 0};
  Vec2 screen_{1280, 720};
  float mouseX_ = 0;
  bool tiltKeys_ = false;
};

}  // namespace ks

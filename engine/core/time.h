// Game and real clocks. Game time advances by the real frame length times the time scale,
// capped at maximumDeltaTime; fixed steps of fixedDeltaTime follow game time. Real time keeps
// running whatever the time scale. Inside a fixed step, deltaTime() is the fixed step and
// time() the fixed-step time.
#pragma once
#include <cstdint>

namespace ks {

// The decimal number a float was written as: 0.1f gives 0.1, not 0.100000001490116. Delays,
// intervals and time scales are taken this way so that sums of frame lengths meet them
// exactly (0.1 s is six frames of 1/60 s, not seven).
double ExactDecimal(float x);

// Two clock readings closer than this are the same moment: game and real time are sums of
// frame lengths, and a due time must not slip a frame on their rounding.
inline constexpr double kTimeEpsilon = 1e-6;

class Time {
public:
  float deltaTime() const { return float(inFixedStep_ ? fixedDeltaTime_ : deltaTime_); }
  float time() const { return float(inFixedStep_ ? fixedTime_ : time_); }
  double timeExact() const { return inFixedStep_ ? fixedTime_ : time_; }
  float fixedDeltaTime() const { return float(fixedDeltaTime_); }
  float fixedTime() const { return float(fixedTime_); }
  float timeScale() const { return float(timeScale_); }
  float unscaledDeltaTime() const { return float(unscaledDeltaTime_); }
  float realtimeSinceStartup() const { return float(realtime_); }
  double realtimeExact() const { return realtime_; }
  uint64_t frameCount() const { return frameCount_; }
  uint64_t fixedStepCount() const { return fixedStepCount_; }
  float maximumDeltaTime() const { return float(maximumDeltaTime_); }
  bool inFixedStep() const { return inFixedStep_; }

  // A negative or non-finite scale is refused (kept at the previous value) with a log line.
  void SetTimeScale(float scale);
  void SetFixedDeltaTime(float dt);

  static constexpr int kMaxFixedStepsPerFrame = 8;

private:
  friend class Engine;
  double deltaTime_ = 0;
  double time_ = 0;
  double fixedDeltaTime_ = 0.02;
  double fixedTime_ = 0;
  double timeScale_ = 1;
  double unscaledDeltaTime_ = 0;
  double realtime_ = 0;
  double maximumDeltaTime_ = 0.3333333;
  uint64_t frameCount_ = 0;
  uint64_t fixedStepCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace ks

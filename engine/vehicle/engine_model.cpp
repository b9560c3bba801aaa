#include "engine/vehicle/engine_model.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace ks {

namespace {

// Shift up near the top of a gear, down once the lower gear would be well below its top:
// far enough apart that the box never hunts between two gears.
constexpr float kShiftUp = 0.92f;
constexpr float kShiftDown = 0.65f;
// At a stand the clutch slips: the throttle lifts the rpm up to this share of its range.
constexpr float kClutchShare = 0.35f;
// How fast the rpm follows (rpm per second).
constexpr float kRpmRise = 6000;
constexpr float kRpmFall = 4000;

}  // namespace

float CurveForce(const std::vector<Vec2>& curve, float speed) {
  if (curve.empty()) return 0;
  if (!(speed > curve.front().x)) return curve.front().y;
  if (speed >= curve.back().x) return curve.back().y;
  const auto hi = std::upper_bound(curve.begin(), curve.end(), speed, [](float s, const Vec2& k) { return s < k.x; });
  const Vec2& b = *hi;
  const Vec2& a = *(hi - 1);
  const float span = b.x - a.x;
  return span > 0 ? a.y + (b.y - a.y) * (speed - a.x) / span : b.y;
}

std::string CurveProblem(const std::vector<Vec2>& curve) {
  if (curve.empty()) return "has no keys";
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const Vec2& k = curve[i];
    if (!std::isfinite(k.x) || !std::isfinite(k.y)) return Cat("key ", i, " is not finite");
    if (k.x < 0 || k.y < 0) return Cat("key ", i, " has a speed or force below 0");
    if (i > 0 && !(k.x > curve[i - 1].x)) return Cat("key ", i, " does not come after key ", i - 1);
  }
  return "";
}

std::string GearsProblem(const std::vector<float>& gears) {
  if (gears.empty()) return "has no gears";
  for (std::size_t i = 0; i < gears.size(); ++i) {
    if (!std::isfinite(gears[i]) || !(gears[i] > 0)) return Cat("gear ", i + 1, " is not above 0");
    if (i > 0 && !(gears[i] > gears[i - 1])) return Cat("gear ", i + 1, " is not faster than gear ", i);
  }
  return "";
}

void StepEngine(EngineState& s, const EngineSpec& spec, float speed, float throttle, bool reversing, bool running,
                float dt) {
  float target = 0;
  const std::vector<float>* gears = spec.gearSpeeds;
  if (!running || !gears || gears->empty()) {
    s.gear = 0;
  } else {
    const int n = int(gears->size());
    const float v = std::abs(speed);
    float top;
    if (reversing || speed < -0.5f) {
      s.gear = -1;
      top = (*gears)[0];
    } else {
      if (s.gear < 1) s.gear = 1;
      s.gear = std::min(s.gear, n);
      while (s.gear < n && v > kShiftUp * (*gears)[std::size_t(s.gear - 1)]) ++s.gear;
      while (s.gear > 1 && v < kShiftDown * (*gears)[std::size_t(s.gear - 2)]) --s.gear;
      top = (*gears)[std::size_t(s.gear - 1)];
    }
    const float range = spec.maxRpm - spec.idleRpm;
    float rpm = spec.maxRpm * v / top;
    if (s.gear == 1 || s.gear == -1) rpm = std::max(rpm, spec.idleRpm + Clamp01(throttle) * kClutchShare * range);
    target = std::clamp(rpm, spec.idleRpm, spec.maxRpm);
  }
  if (!(dt > 0)) return;
  if (target > s.rpm)
    s.rpm = std::min(target, s.rpm + kRpmRise * dt);
  else
    s.rpm = std::max(target, s.rpm - kRpmFall * dt);
}

}  // namespace ks

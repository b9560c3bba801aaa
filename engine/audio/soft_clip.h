// The output limiter: exact below the knee, so ordinary levels pass untouched, then a tanh
// curve with the same slope at the knee that flattens out at the ceiling, just under full scale
// (so even float rounding never reaches 1). Stateless, so the mix stays deterministic.
#pragma once
#include <cmath>

namespace ks {

inline constexpr float kSoftClipKnee = 0.8f;
inline constexpr float kSoftClipCeiling = 0.99f;

inline float SoftClip(float x) {
  const float a = std::fabs(x);
  if (a <= kSoftClipKnee) return x;
  constexpr float room = kSoftClipCeiling - kSoftClipKnee;
  return std::copysign(kSoftClipKnee + room * std::tanh((a - kSoftClipKnee) / room), x);
}

}  // namespace ks

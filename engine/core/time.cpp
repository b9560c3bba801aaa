#include "engine/core/time.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"

namespace ks {

double ExactDecimal(float x) {
  if (!std::isfinite(x)) return double(x);
  // The shortest text that reads back as `x` is the number its author wrote.
  // (to_chars and from_chars ignore the C locale, unlike printf and strtod.)
  char buf[32];
  auto w = std::to_chars(buf, buf + sizeof buf, x);
  if (w.ec != std::errc{}) return double(x);
  double out = double(x);
  std::from_chars(buf, w.ptr, out);
  return out;
}

void Time::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    Log::Error("time scale ", scale, " refused; it stays ", timeScale_);
    return;
  }
  timeScale_ = ExactDecimal(scale);
}

void Time::SetFixedDeltaTime(float dt) {
  if (!std::isfinite(dt) || dt < 0.0001f) {
    Log::Error("fixed step ", dt, " refused; it stays ", fixedDeltaTime_);
    return;
  }
  fixedDeltaTime_ = ExactDecimal(dt);
}

}  // namespace ks

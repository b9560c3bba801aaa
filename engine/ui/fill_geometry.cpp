/*
 * Computes the part of a rectangle that a fill amount from 0 to 1 covers, as a smaller rectangle
 * or as triangles fanned around the centre. The radial form splits its sweep at the corners, since
 * a single triangle spanning a corner would cut it off.
 */
#include "engine/ui/fill_geometry.h"

#include <algorithm>
#include <cmath>

namespace ks {

UiRectF LinearFill(const UiRectF& r, float amount, bool vertical, int origin) {
  amount = Clamp01(amount);
  UiRectF f = r;
  const int axis = vertical ? 1 : 0;
  const float span = (r.max[axis] - r.min[axis]) * amount;
  // For x from 0 to 200 and amount 0.25, origin 1 keeps 150 to 200; other origins keep 0 to 50.
  if (origin == 1) f.min[axis] = r.max[axis] - span;
  else f.max[axis] = r.min[axis] + span;
  return f;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Where the ray from the centre at angle `a` (radians, counter-clockwise from +x) leaves r.
Vec2 EdgePoint(const UiRectF& r, float a) {
  const Vec2 c = (r.min + r.max) * 0.5f, h = r.size() * 0.5f;
  const float cs = std::cos(a), sn = std::sin(a);
  // The nearer side wins. Sine and cosine are never both near zero, so at least one test replaces
  // this start value.
  float t = 1e30f;
  if (std::abs(cs) > 1e-7f) t = std::min(t, h.x / std::abs(cs));
  if (std::abs(sn) > 1e-7f) t = std::min(t, h.y / std::abs(sn));
  return {c.x + cs * t, c.y + sn * t};
}

}  // namespace

std::vector<std::array<Vec2, 3>> RadialFill(const UiRectF& r, float amount, int origin, bool clockwise) {
  std::vector<std::array<Vec2, 3>> out;
  amount = Clamp01(amount);
  const Vec2 size = r.size();
  // The negated comparisons also reject NaN sizes.
  if (amount <= 0 || !(size.x > 0) || !(size.y > 0)) return out;
  const Vec2 c = (r.min + r.max) * 0.5f;
  const float start = (std::clamp(origin, 0, 3) - 1) * (kPi / 2);  // bottom -90°, right 0°, top 90°, left 180°
  const float sweep = amount * 2 * kPi;
  const float dir = clockwise ? -1.0f : 1.0f;
  // Break the sweep where it passes a corner, measured as distance along the sweep.
  std::vector<float> cuts{0, sweep};
  const float half = std::atan2(size.y, size.x);
  for (float corner : {half, kPi - half, kPi + half, 2 * kPi - half}) {
    // On a square, origin 0 clockwise with amount 0.25 sweeps 90° from the bottom to the left. The
    // corner at 225° gives -315°, wrapped to 45°, so it is a cut and two triangles result.
    float along = std::fmod(dir * (corner - start), 2 * kPi);
    if (along < 0) along += 2 * kPi;
    // The margin drops corners that coincide with either end, which would add slivers of no area.
    if (along > 1e-5f && along < sweep - 1e-5f) cuts.push_back(along);
  }
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const Vec2 a = EdgePoint(r, start + dir * cuts[i]);
    const Vec2 b = EdgePoint(r, start + dir * cuts[i + 1]);
    out.push_back({c, a, b});
  }
  return out;
}

}  // namespace ks

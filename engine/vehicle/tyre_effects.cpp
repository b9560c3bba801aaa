/*
 * Turns the controller's wheel slip into skid segments and smoke rates once per fixed step, after
 * the controller has published that slip. FixedUpdate keeps one Trail and one WheelSmoke per
 * wheel, matched by index; a trail remembers where the last segment ended, and Add puts finished
 * segments into a ring shared by the wheels. Segment and SegmentCorners read that ring oldest
 * first, and a change to it raises revision_ so a renderer can tell its mesh is out of date.
 */
#include "engine/vehicle/tyre_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/vehicle_wheel.h"

namespace ks {

namespace {

// Marks float this far above the road so they do not flicker into it.
constexpr float kLift = 0.02f;
// A wheel that jumps further than this in one step was moved, not driven: no mark across.
constexpr float kMaxGap = 3;
// Upper bound on the ring, whatever a file asks for.
constexpr int kMaxSegmentsCap = 65536;

// Linear from 0 to 1 between the two bounds: 2.5 between 1 and 4 gives 0.5. Bounds that are equal
// or reversed make it a step at `from`, which avoids dividing by zero.
float Ramp(float x, float from, float to) {
  return to > from ? Clamp01((x - from) / (to - from)) : (x >= from ? 1.0f : 0.0f);
}

}  // namespace

void TyreEffects::Reflect(ClassBuilder<TyreEffects>& c) {
  c.Field("controller", &TyreEffects::controller)
      .Field("skidSlip", &TyreEffects::skidSlip)
      .Field("fullSkidSlip", &TyreEffects::fullSkidSlip)
      .Field("smokeSlip", &TyreEffects::smokeSlip)
      .Field("fullSmokeSlip", &TyreEffects::fullSmokeSlip)
      .Field("maxSmokeRate", &TyreEffects::maxSmokeRate)
      .Field("markWidth", &TyreEffects::markWidth)
      .Field("markSpacing", &TyreEffects::markSpacing)
      .Field("maxSegments", &TyreEffects::maxSegments)
      .Op("Clear", &TyreEffects::Clear)
      // after the controller, which publishes the wheels' slip
      .Order(110);
}
KS_DEFINE_COMPONENT(TyreEffects)

const SkidSegment& TyreEffects::Segment(std::size_t i) const {
  static const SkidSegment kNone;
  // An index past the end gets a shared default segment, so the returned reference stays valid.
  if (i >= count_) return kNone;
  const std::size_t cap = ring_.size();
  // With 4 slots, head_ 1 and 3 held, the oldest is (1 + 4 - 3) % 4 = slot 2. Adding cap first
  // keeps the unsigned subtraction from wrapping.
  return ring_[(head_ + cap - count_ + i) % cap];
}

void TyreEffects::SegmentCorners(std::size_t i, Vec3 out[4]) const {
  const SkidSegment& s = Segment(i);
  Vec3 along = s.to - s.from;
  Vec3 side = glm::cross(s.normal, along);
  const float len = glm::length(side);
  // A segment with no length, or one running along the normal, has no sideways direction, so world
  // x stands in rather than a division by zero.
  side = len > 1e-6f ? side * (0.5f * s.width / len) : Vec3(0.5f * s.width, 0, 0);
  out[0] = s.from - side;
  out[1] = s.from + side;
  out[2] = s.to + side;
  out[3] = s.to - side;
}

float TyreEffects::totalSmokeRate() const {
  float sum = 0;
  for (const WheelSmoke& s : smoke_) sum += s.rate;
  return sum;
}

void TyreEffects::Clear() {
  head_ = count_ = 0;
  // Closed trails make the next mark start from a new point instead of joining one laid before the
  // clear.
  for (Trail& t : trails_) t.open = false;
  ++revision_;
}

void TyreEffects::OnDisable() {
  for (WheelSmoke& s : smoke_) s.rate = 0;
  for (Trail& t : trails_) t.open = false;
}

void TyreEffects::Add(const SkidSegment& s) {
  // The lower bound of 1 keeps the ring from being empty, which the modulo below depends on.
  const int cap = std::clamp(maxSegments, 1, kMaxSegmentsCap);
  if (int(ring_.size()) != cap) {
    // A new size starts afresh rather than reorder what is there.
    ring_.assign(std::size_t(cap), SkidSegment{});
    head_ = count_ = 0;
  }
  ring_[head_] = s;
  head_ = (head_ + 1) % ring_.size();
  count_ = std::min(count_ + 1, ring_.size());
  ++revision_;
}

VehicleController* TyreEffects::Controller() { return SetOrOwn(*this, controller, found_); }

void TyreEffects::FixedUpdate() {
  const bool ok = std::isfinite(skidSlip) && std::isfinite(fullSkidSlip) && std::isfinite(smokeSlip) &&
                  std::isfinite(fullSmokeSlip) && std::isfinite(maxSmokeRate) && maxSmokeRate >= 0 &&
                  std::isfinite(markWidth) && markWidth > 0 && std::isfinite(markSpacing) && markSpacing > 0;
  if (!ok) {
    if (!warned_)
      Log::Error("TyreEffects on ", object().Path(),
                 ": slips and rates must be finite, markWidth and markSpacing above 0; no effects (logged once)");
    warned_ = true;
    return;
  }
  VehicleController* vc = Controller();
  const std::size_t n = vc && vc->isActiveAndEnabled() ? vc->wheelCount() : 0;
  // Both lists follow the wheel count and restart when it changes; without an enabled controller n
  // is 0 and both empty.
  if (smoke_.size() != n) smoke_.assign(n, WheelSmoke{});
  if (trails_.size() != n) trails_.assign(n, Trail{});
  for (std::size_t i = 0; i < n; ++i) {
    const VehicleWheel* w = vc->wheel(i);
    WheelSmoke& smoke = smoke_[i];
    Trail& trail = trails_[i];
    // Smoke also needs slip of at least skidSlip, even if smokeSlip is set lower.
    if (!w || !w->grounded || w->slip < skidSlip) {
      trail.open = false;
      smoke.rate = 0;
      continue;
    }
    const Vec3 at = w->contactPoint + w->contactNormal * kLift;
    smoke.position = w->contactPoint + w->contactNormal * (0.3f * w->radius);
    smoke.rate = maxSmokeRate * Ramp(w->slip, smokeSlip, fullSmokeSlip);
    if (!trail.open) {
      trail.open = true;
      trail.last = at;
      continue;
    }
    const float gap = glm::length(at - trail.last);
    if (gap > kMaxGap) {
      trail.last = at;
      continue;
    }
    // The last point stays put here, so short steps add up: at 0.1 m a step and 0.25 m spacing, a
    // segment is laid on the third step.
    if (gap < markSpacing) continue;
    SkidSegment s;
    s.from = trail.last;
    s.to = at;
    s.normal = w->contactNormal;
    s.width = markWidth;
    // At exactly skidSlip the ramp is 0; the floor of 0.2 keeps a mark that has just begun
    // visible.
    s.strength = std::max(0.2f, Ramp(w->slip, skidSlip, fullSkidSlip));
    Add(s);
    trail.last = at;
  }
}

}  // namespace ks

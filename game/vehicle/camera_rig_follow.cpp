/*
 * Keeps a rig object on a moving target and turned to its heading, while the rig's first child,
 * the camera, holds a fixed pose inside it. Each LateUpdate repairs bad field values, finds the
 * target, then either jumps to it through Snap or eases towards it, and finally places the camera.
 * Both paths share the stored yaw, the target's last position and the physics step count, so a
 * jump leaves nothing for the next ease to catch up.
 */
#include "game/vehicle/camera_rig_follow.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/vehicle/camera_shake.h"

namespace ks {

namespace {

// The share of the way to close over `dt` at `rate` per second; all of it at rate 0.
float Ease(float rate, float dt) { return rate > 0 ? 1 - std::exp(-rate * dt) : 1.0f; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CameraRigFollow::Reflect(ClassBuilder<CameraRigFollow>& c) {
  c.Field("target", &CameraRigFollow::target)
      .Field("distance", &CameraRigFollow::distance)
      .Field("height", &CameraRigFollow::height)
      .Field("targetOffset", &CameraRigFollow::targetOffset)
      .Field("positionDamping", &CameraRigFollow::positionDamping)
      .Field("rotationDamping", &CameraRigFollow::rotationDamping)
      .Field("snapDistance", &CameraRigFollow::snapDistance)
      .Op("Snap", &CameraRigFollow::Snap);
}
KS_DEFINE_COMPONENT(CameraRigFollow)

void CameraRigFollow::CheckFields() {
  namespace d = rig_defaults;
  int bit = 0;
  // Each call takes the next bit even when its field is fine, so a field's bit depends on the
  // order of the calls below. A bad field is reset each time but logged only once per component.
  auto check = [&](auto& field, const auto& fallback, const char* name, const char* rule, bool ok) {
    const unsigned mask = 1u << bit++;
    if (ok) return;
    if (!(reported_ & mask))
      Log::Error("CameraRigFollow.", name, " on ", object().Path(), ": not ", rule, "; using the default");
    reported_ |= mask;
    field = fallback;
  };
  check(distance, d::kDistance, "distance", "a finite number", std::isfinite(distance));
  check(height, d::kHeight, "height", "a finite number", std::isfinite(height));
  check(targetOffset, d::kTargetOffset, "targetOffset", "finite", Finite(targetOffset));
  check(positionDamping, d::kPositionDamping, "positionDamping", "0 or more",
        std::isfinite(positionDamping) && positionDamping >= 0);
  check(rotationDamping, d::kRotationDamping, "rotationDamping", "0 or more",
        std::isfinite(rotationDamping) && rotationDamping >= 0);
  check(snapDistance, d::kSnapDistance, "snapDistance", "above 0", std::isfinite(snapDistance) && snapDistance > 0);
}

// Searches by tag at most once per kSearchInterval while no target is held. A find clears placed_,
// so LateUpdate has to call this before it tests that flag.
Object* CameraRigFollow::Target() {
  if (Object* t = target.get()) return t;
  const float now = engine().time().time();
  if (now < nextSearch_) return nullptr;
  nextSearch_ = now + kSearchInterval;
  target = engine().FindWithTag(kTargetTag);
  if (target) placed_ = false;  // a new target: start behind it, not on the way to it
  return target.get();
}

float CameraRigFollow::Yaw(const Object& o) {
  const Vec3 f = o.forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

void CameraRigFollow::RestPose(Vec3& position, Quat& rotation) const {
  position = Vec3(0, height, -distance);
  const Vec3 look = targetOffset - position;
  const float along = std::sqrt(look.x * look.x + look.z * look.z);
  // Written as a negated comparison so that NaN also lands here; a look point on top of the camera
  // gives no direction to aim along.
  if (!(glm::length(look) > 1e-4f) || !Finite(look)) {
    rotation = Quat(1, 0, 0, 0);
    return;
  }
  // Positive pitch looks down: with height 3, distance 8 and offset (0, 1, 0), look is (0, -2, 8)
  // and pitch about 14 degrees.
  const float pitch = -std::atan2(look.y, along) * kRad2Deg;
  const float yaw = std::atan2(look.x, look.z) * kRad2Deg;
  rotation = EulerToQuat({pitch, yaw, 0});
}

void CameraRigFollow::PlaceCamera() {
  Object* cam = object().GetChild(0);
  if (!cam) return;
  Vec3 position;
  Quat rotation;
  RestPose(position, rotation);
  CameraShake* shake = cam->GetComponent<CameraShake>();
  if (shake && shake->isActiveAndEnabled()) {
    // The shake places the camera around the rest pose it holds; keep that pose with the rig.
    shake->originalPos = position;
    // The position stays local to the rig, but the rotation includes the rig's own, so it must be
    // refreshed whenever the rig turns.
    shake->originalRot = QuatToEuler(object().rotation() * rotation);
    return;
  }
  cam->SetLocalPosition(position);
  cam->SetLocalRotation(rotation);
}

void CameraRigFollow::Snap() {
  CheckFields();
  Object* t = Target();
  if (!t) return;
  yaw_ = Yaw(*t);
  last_ = t->position();
  object().SetPositionAndRotation(last_, EulerToQuat({0, yaw_, 0}));
  steps_ = engine().time().fixedStepCount();
  placed_ = true;
  PlaceCamera();
}

void CameraRigFollow::Start() { Snap(); }

void CameraRigFollow::LateUpdate() {
  CheckFields();
  Object* t = Target();
  if (!t) return;
  const Vec3 at = t->position();
  // Measures the target's jump since the last handled step, not the rig's lag behind it.
  if (!placed_ || !Finite(at) || glm::length(at - last_) > snapDistance) {
    Snap();
    return;
  }
  const std::uint64_t steps = engine().time().fixedStepCount();
  // Frames without a new physics step leave the rig still; after two steps of 0.02 s, dt is 0.04.
  if (steps != steps_) {
    const float dt = float(steps - steps_) * engine().time().fixedDeltaTime();
    steps_ = steps;
    last_ = at;
    const Vec3 from = object().position();
    const Vec3 to = from + (at - from) * Ease(positionDamping, dt);
    // The shorter way round to the target's heading.
    const float turn = std::remainder(Yaw(*t) - yaw_, 360.0f);
    // Wrapped to ±180: from 170 towards -170 the turn is +20, and half of it gives 180.
    yaw_ = std::remainder(yaw_ + turn * Ease(rotationDamping, dt), 360.0f);
    object().SetPositionAndRotation(to, EulerToQuat({0, yaw_, 0}));
  }
  PlaceCamera();
}

}  // namespace ks

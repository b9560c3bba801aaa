#include "engine/vehicle/bullet_vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_raycaster.h"

namespace ks {

namespace {

// Share of the drift from the anchor taken back per step: firm, without overshoot.
constexpr btScalar kHoldCorrection = btScalar(0.2);
// A held vehicle never creeps this far (the hold lets go long before); further means a teleport.
constexpr btScalar kMaxDrift = btScalar(0.5);
// Bump stops: passes over the wheels (four bring four wheels within a few per cent of each
// other), and the share of a stop's overrun taken back per step (firm, without a bounce).
constexpr int kStopPasses = 4;
constexpr btScalar kStopRecovery = btScalar(0.2);
// A ground this steep against the suspension (cosine) gives no bump stop: the tyre meets it
// side-on, and the body collider is what meets walls.
constexpr btScalar kStopMinAlong = btScalar(0.3);

btVector3 AlongPlane(const btVector3& v, const btVector3& normal) { return v - normal * v.dot(normal); }

}  // namespace

BulletVehicle::BulletVehicle(const btVehicleTuning& tuning, Rigidbody& body, btVehicleRaycaster* caster)
    : btRaycastVehicle(tuning, body.body(), caster), body_(&body), caster_(dynamic_cast<VehicleRaycaster*>(caster)) {
  setCoordinateSystem(0, 1, 2);  // x right, y up, z forward, as the engine's world
}

bool BulletVehicle::Live() const {
  const btRigidBody* b = getRigidBody();
  return body_.get() != nullptr && b->getBroadphaseHandle() != nullptr && !b->isStaticOrKinematicObject() &&
         b->getInvMass() > 0;
}

void BulletVehicle::updateAction(btCollisionWorld*, btScalar dt) {
  if (!Live() || !(dt > 0)) {
    grounded = 0;
    holding = false;
    anchored_ = false;
    for (WheelState& w : wheels) w = WheelState{};
    return;
  }
  GatherGround();
  updateVehicle(dt);
  if (caster_) caster_->Forget();
  BumpStops(dt);
  btVector3 normal(0, 0, 0);
  grounded = 0;
  for (int i = 0; i < getNumWheels(); ++i)
    if (m_wheelInfo[i].m_raycastInfo.m_isInContact) {
      normal += m_wheelInfo[i].m_raycastInfo.m_contactNormalWS;
      ++grounded;
    }
  if (grounded > 0 && normal.length2() > btScalar(1e-12)) {
    normal.normalize();
    Resist(dt, normal);
    Hold(dt, normal);
  } else {
    anchored_ = false;
    holding = false;
  }
  Measure();
  ++steps;
}

// Each wheel's ray as updateVehicle is about to cast it: from the hard point along the
// suspension, rest length plus radius long.
void BulletVehicle::GatherGround() {
  if (!caster_ || getNumWheels() == 0) return;
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (int i = 0; i < getNumWheels(); ++i) {
    btWheelInfo& w = m_wheelInfo[i];
    updateWheelTransformsWS(w, false);  // what updateVehicle does first anyway
    const btVector3& from = w.m_raycastInfo.m_hardPointWS;
    const btVector3 to = from + w.m_raycastInfo.m_wheelDirectionWS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
    lo.setMin(from);
    lo.setMin(to);
    hi.setMax(from);
    hi.setMax(to);
  }
  caster_->Gather(lo, hi);
}

void BulletVehicle::BumpStops(btScalar dt) {
  btRigidBody* b = getRigidBody();
  const int count = getNumWheels();
  if (int(stops_.size()) != count) stops_.resize(std::size_t(count));  // once, after the wheels are added
  const btVector3 com = b->getCenterOfMassPosition();
  const btMatrix3x3& invInertia = b->getInvInertiaTensorWorld();
  const btScalar invMass = b->getInvMass();
  bool any = false;
  for (int i = 0; i < count; ++i) {
    Stop& s = stops_[std::size_t(i)];
    s.active = false;
    s.impulse = 0;
    const btWheelInfo& w = m_wheelInfo[i];
    if (!w.m_raycastInfo.m_isInContact) continue;
    const btVector3& down = w.m_raycastInfo.m_wheelDirectionWS;
    s.normal = w.m_raycastInfo.m_contactNormalWS;
    const btScalar along = -down.dot(s.normal);
    if (along < kStopMinAlong) continue;
    // Bullet keeps the hit point but clamps the spring's length; the hit tells how far the
    // chassis really is from the ground along the suspension.
    const btScalar reach = (w.m_raycastInfo.m_contactPointWS - w.m_raycastInfo.m_hardPointWS).dot(down);
    const btScalar stop = w.getSuspensionRestLength() - w.m_maxSuspensionTravelCm * btScalar(0.01) + w.m_wheelsRadius;
    const btScalar gap = (reach - stop) * along;  // along the normal; negative: past the stop
    s.arm = w.m_raycastInfo.m_contactPointWS - com;
    // The next step adds gravity before it moves the body; what is left may close the gap
    // but not pass it, and an overrun is taken back in part.
    const btScalar pull = s.normal.dot(b->getGravity()) * dt;
    const btScalar leastNext = gap >= 0 ? -gap / dt : -gap * kStopRecovery / dt;
    s.target = leastNext - pull;
    const btScalar now = s.normal.dot(b->getVelocityInLocalPoint(s.arm));
    if (gap >= 0 && now >= s.target) continue;  // not reaching the stop: the spring's business
    const btVector3 turn = s.arm.cross(s.normal);
    s.mass = invMass + s.normal.dot((invInertia * turn).cross(s.arm));
    if (!(s.mass > 0)) continue;
    s.active = true;
    any = true;
  }
  if (!any) return;
  // Projected Gauss-Seidel: each stop only pushes, and each pass corrects for what the others
  // did to the body.
  for (int pass = 0; pass < kStopPasses; ++pass)
    for (Stop& s : stops_) {
      if (!s.active) continue;
      const btScalar now = s.normal.dot(b->getVelocityInLocalPoint(s.arm));
      const btScalar total = std::max(btScalar(0), s.impulse + (s.target - now) / s.mass);
      const btScalar delta = total - s.impulse;
      s.impulse = total;
      if (delta != 0) b->applyImpulse(s.normal * delta, s.arm);
    }
}

void BulletVehicle::Resist(btScalar dt, const btVector3& normal) {
  if (!(command.resistance > 0)) return;
  btRigidBody* b = getRigidBody();
  const btVector3 v = AlongPlane(b->getLinearVelocity(), normal);
  const btScalar speed = v.length();
  if (speed < btScalar(1e-4)) return;
  const btScalar mass = 1 / b->getInvMass();
  const btScalar j = std::min(btScalar(command.resistance) * dt, speed * mass);
  b->applyCentralImpulse(v * (-j / speed));
}

void BulletVehicle::Hold(btScalar dt, const btVector3& normal) {
  holding = false;
  if (!(command.hold > 0)) {
    anchored_ = false;
    return;
  }
  btRigidBody* b = getRigidBody();
  const btVector3 v = AlongPlane(b->getLinearVelocity(), normal);
  const btVector3 p = b->getCenterOfMassPosition();
  if (!anchored_) {
    if (v.length() > kHoldSpeed) return;
    anchored_ = true;
    anchor_ = p;
  }
  // The velocity that takes back part of the drift and cancels the pull of gravity that the
  // next step will add before the wheels act again.
  btVector3 drift = AlongPlane(p - anchor_, normal);
  if (drift.length2() > kMaxDrift * kMaxDrift) {
    // Moved by code (placed at a marker, put back on the road): hold it where it is now.
    anchor_ = p;
    drift.setZero();
  }
  const btVector3 pull = AlongPlane(b->getGravity(), normal);
  const btVector3 target = drift * (-kHoldCorrection / dt) - pull * dt;
  const btScalar mass = 1 / b->getInvMass();
  btVector3 impulse = (target - v) * mass;
  // No more than the brakes give, nor than the braked tyres' grip.
  btScalar grip = 0;
  for (int i = 0; i < getNumWheels(); ++i) {
    const btWheelInfo& w = m_wheelInfo[i];
    if (w.m_raycastInfo.m_isInContact && w.m_brake > 0) grip += w.m_wheelsSuspensionForce * w.m_frictionSlip;
  }
  const btScalar limit = std::min(btScalar(command.hold), grip) * dt;
  const btScalar size = impulse.length();
  if (size > limit) {
    // Not enough to hold: it slides, braked; anchor again where it comes to rest.
    impulse *= size > 0 ? limit / size : 0;
    anchored_ = false;
  }
  b->applyCentralImpulse(impulse);
  holding = anchored_;
}

void BulletVehicle::Measure() {
  const btRigidBody* b = getRigidBody();
  for (int i = 0; i < getNumWheels() && i < int(wheels.size()); ++i) {
    const btWheelInfo& w = m_wheelInfo[i];
    WheelState& s = wheels[std::size_t(i)];
    s.grounded = w.m_raycastInfo.m_isInContact;
    s.bottomed = i < int(stops_.size()) && stops_[std::size_t(i)].active;
    if (!s.grounded) {
      s.slip = 0;
      s.skid = 0;
      continue;
    }
    s.point = w.m_raycastInfo.m_contactPointWS;
    s.normal = w.m_raycastInfo.m_contactNormalWS;
    s.skid = std::clamp(float(1 - w.m_skidInfo), 0.0f, 1.0f);
    // The tyre's velocity over the ground, across and along the (steered) wheel.
    const btVector3 at = b->getVelocityInLocalPoint(s.point - b->getCenterOfMassPosition());
    btVector3 axle = AlongPlane(w.m_worldTransform.getBasis().getColumn(0), s.normal);
    if (axle.length2() < btScalar(1e-12)) {
      s.slip = 0;
      continue;
    }
    axle.normalize();
    const btVector3 ahead = s.normal.cross(axle);
    const float across = float(at.dot(axle));
    const float along = float(at.dot(ahead)) * s.skid;
    s.slip = std::sqrt(across * across + along * along);
  }
}

}  // namespace ks

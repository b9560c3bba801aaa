#include "engine/vehicle/bullet_vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"

namespace ks {

namespace {

// Share of the drift from the anchor taken back per step: firm, without overshoot.
constexpr btScalar kHoldCorrection = btScalar(0.2);
// A held vehicle never creeps this far (the hold lets go long before); further means a teleport.
constexpr btScalar kMaxDrift = btScalar(0.5);

btVector3 AlongPlane(const btVector3& v, const btVector3& normal) { return v - normal * v.dot(normal); }

}  // namespace

BulletVehicle::BulletVehicle(const btVehicleTuning& tuning, Rigidbody& body, btVehicleRaycaster* caster)
    : btRaycastVehicle(tuning, body.body(), caster), body_(&body) {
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
  updateVehicle(dt);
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

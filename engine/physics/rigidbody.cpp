/*
 * Wraps a Bullet rigid body as a component: it validates settings, copies them into Bullet and
 * turns force and motion calls into Bullet calls. The Bullet body is created on first use, so
 * velocities and settings work before the component has joined a world. Setters store a checked
 * value and then notify the world if the body is in it, or apply directly if only the Bullet body
 * exists. Motion calls go straight to Bullet, except that moves of a kinematic body in the world
 * are recorded as targets. The Bullet body's origin is the centre of mass, not the object's
 * position, so poses have to be converted between the two.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/proxy.h"

namespace ks {

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string PathOf(const Component& c) { return c.gameObject() ? c.gameObject()->Path() : std::string("?"); }

// Only reports; callers return right after it, so a refused value changes neither the field nor
// the Bullet body.
bool Refuse(const Component& c, const char* what, const std::string& value) {
  Log::Error("Rigidbody.", what, " on ", PathOf(c), ": ", value, " refused");
  return false;
}

std::string Str(const Vec3& v) { return Cat("(", v.x, ", ", v.y, ", ", v.z, ")"); }

// Bullet's own thresholds (0.8 m/s, 1 rad/s) would put a slowly rolling bus to sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

}  // namespace

// The search starts at the object itself and passes over disabled bodies, so a collider under a
// disabled body belongs to the next enabled one further up, if there is one.
Rigidbody* NearestLiveBody(const Object& from) {
  for (const Object* o = &from; o; o = o->parent())
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->componentAt(i);
      if (c->isActiveAndEnabled() && c->GetClass().IsA(Rigidbody::StaticClass())) return static_cast<Rigidbody*>(c);
    }
  return nullptr;
}

// These bind the members directly, so a value written by name does not go through the checks in
// the Set methods.
void Rigidbody::Reflect(ClassBuilder<Rigidbody>& c) {
  c.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("collisionDetection", &Rigidbody::detection_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("centerOfMass", &Rigidbody::centerOfMass_)
      .Op("WakeUp", &Rigidbody::WakeUp)
      .Op("ResetVelocity", &Rigidbody::ResetVelocity)
      .Op("Sleep", &Rigidbody::Sleep);
}
KS_DEFINE_COMPONENT(Rigidbody)

Rigidbody::Rigidbody() = default;

// The world keeps raw pointers to bodies, so one that is still listed must be dropped before its
// memory goes away.
Rigidbody::~Rigidbody() {
  if (world_ && state_ != State::Out) world_->Forget(this);
}

// Only queues the body; the world takes it in at its next step or sync. Without a physics module
// nothing is queued.
void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = engine().module<PhysicsWorld>()) w->Enqueue(this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(this);
}

// Const because plain getters such as velocity() may be the first to need the body. It starts with
// an empty compound.
void Rigidbody::EnsureBody() const {
  if (solid_) return;
  solid_ = std::make_unique<PhysicsProxy>(ProxyKind::BodySolid);
  solid_->body = const_cast<Rigidbody*>(this);
  solid_->compound = std::make_unique<btCompoundShape>();
  // Settings may not have been checked yet, and Bullet would treat mass 0 as immovable, so a bad
  // mass counts as 1 here without touching the field.
  const float m = (std::isfinite(mass_) && mass_ > 0) ? mass_ : 1.0f;
  // unitInertia_ is the inertia for 1 kg, so it scales with the mass. The motion state is null, so
  // Bullet does not report poses through one; they are copied explicitly.
  btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, solid_->compound.get(), ToBt(unitInertia_ * m));
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  solid_->object = std::make_unique<btRigidBody>(info);
  // Both the pointer and the mark are needed: ProxyOf returns null for an object without the mark.
  solid_->object->setUserPointer(solid_.get());
  solid_->object->setUserIndex2(kProxyMark);
  if (gameObject()) {
    const Object& o = object();
    solid_->object->setWorldTransform(btTransform(ToBt(o.rotation()), ToBt(worldCenterOfMass())));
    // Bullet derives a kinematic body's velocity from the gap between these two transforms;
    // starting them equal avoids a false jump from the origin.
    solid_->object->setInterpolationWorldTransform(solid_->object->getWorldTransform());
  }
}

// Repairs the fields, then copies them all into Bullet. Returns true when the body must be
// rebuilt, that is when isKinematic or the centre of mass differs from what was last applied; the
// first call returns false because there is nothing to compare with.
bool Rigidbody::ApplySettings() {
  // Fields written by name are checked here; a bad one is logged once and put right.
  if (!std::isfinite(mass_) || mass_ <= 0) {
    Log::Error("Rigidbody on ", PathOf(*this), ": mass ", mass_, " is not above 0; using 1");
    mass_ = 1;
  }
  if (!std::isfinite(drag_) || drag_ < 0) {
    Log::Error("Rigidbody on ", PathOf(*this), ": drag ", drag_, " is not valid; using 0");
    drag_ = 0;
  }
  if (!std::isfinite(angularDrag_) || angularDrag_ < 0) {
    Log::Error("Rigidbody on ", PathOf(*this), ": angularDrag ", angularDrag_, " is not valid; using 0.05");
    angularDrag_ = 0.05f;
  }
  if (!Finite(centerOfMass_)) {
    Log::Error("Rigidbody on ", PathOf(*this), ": centerOfMass ", Str(centerOfMass_),
               " is not finite; using (0, 0, 0)");
    centerOfMass_ = Vec3(0);
  }
  if (int(detection_) < 0 || int(detection_) > 1) detection_ = CollisionDetection::Discrete;
  // Unknown bits are dropped silently here, whereas SetConstraints refuses the whole value.
  constraints_ &= RigidbodyConstraints::FreezeAll;

  EnsureBody();
  btRigidBody* b = solid_->object.get();
  // Taken after the repairs, so applied_ later holds the corrected values.
  const Settings s = settings();
  const bool rebuild =
      everApplied_ && (s.isKinematic != applied_.isKinematic || s.centerOfMass != applied_.centerOfMass);

  if (s.isKinematic) {
    // Bullet marks a body of zero mass as static, so this has to come before the flags are set
    // below.
    b->setMassProps(0, btVector3(0, 0, 0));
    // Not static: Bullet then works out a kinematic body's velocity from how it was moved.
    b->setCollisionFlags((b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                         ~btCollisionObject::CF_STATIC_OBJECT);
    b->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b->setCollisionFlags(b->getCollisionFlags() &
                         ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    b->setMassProps(s.mass, ToBt(unitInertia_ * s.mass));
    // setMassProps changes only the local inertia; this brings the world-space tensor in line with
    // the current rotation.
    b->updateInertiaTensor();
    if (everApplied_ && applied_.isKinematic) {
      // An ordinary activate() cannot leave DISABLE_DEACTIVATION, so without the forced state a
      // body that was once kinematic would never fall asleep.
      b->forceActivationState(ACTIVE_TAG);
      b->activate(true);
    }
  }
  const Vec3 g = world_ ? world_->gravity() : Vec3(0, -9.81f, 0);
  if (s.useGravity) {
    b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(ToBt(g));
  } else {
    // Without this flag Bullet would overwrite the zero gravity with the world's when the body is
    // added.
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
  // A sleeping body would not react to the change, and would for example stay hanging in the air
  // after gravity is turned on.
  if (everApplied_ && s.useGravity != applied_.useGravity) b->activate(true);
  b->setDamping(0, 0);  // drag is ours (see the header)
  using namespace RigidbodyConstraints;
  const int f = s.constraints;
  // A factor of 0 cancels the effect of forces and impulses on that axis: FreezePositionY alone
  // gives (1, 0, 1).
  b->setLinearFactor(btVector3(f & FreezePositionX ? 0 : 1, f & FreezePositionY ? 0 : 1, f & FreezePositionZ ? 0 : 1));
  b->setAngularFactor(btVector3(f & FreezeRotationX ? 0 : 1, f & FreezeRotationY ? 0 : 1, f & FreezeRotationZ ? 0 : 1));
  // With ccdRadius_ at 1 m, sweeping starts above 0.5 m per step, which is 25 m/s at a 0.02 s
  // step. A threshold of 0 turns it off.
  if (s.detection == CollisionDetection::Continuous) {
    // Sweep a sphere well inside the body whenever it moves more than that in one step.
    b->setCcdMotionThreshold(ccdRadius_ * 0.5f);
    b->setCcdSweptSphereRadius(ccdRadius_ * 0.5f);
  } else {
    b->setCcdMotionThreshold(0);
    b->setCcdSweptSphereRadius(0);
  }
  // Must come last, since the comparisons above need the previous settings.
  applied_ = s;
  everApplied_ = true;
  return rebuild;
}

// A body in the world goes through the world, which can also act on a needed rebuild. With no
// Bullet body yet there is nothing to update, and the fields simply keep the new value.
void Rigidbody::Changed() {
  if (world_ && state_ == State::In)
    world_->SettingsChanged(this);
  else if (solid_)
    ApplySettings();
}

// Scales each axis: (0, -0.5, 0) on an object scaled by 2 gives (0, -1, 0), still in the object's
// rotated frame.
Vec3 Rigidbody::ScaledCenterOfMass() const { return object().lossyScale() * centerOfMass_; }

Vec3 Rigidbody::worldCenterOfMass() const {
  const Object& o = object();
  return o.position() + o.rotation() * ScaledCenterOfMass();
}

// ---- settings -------------------------------------------------------------------------------

void Rigidbody::SetMass(float kg) {
  // Zero is refused because Bullet reads it as an immovable body; isKinematic is the setting for
  // that.
  if (!std::isfinite(kg) || kg <= 0) {
    Refuse(*this, "SetMass", Cat(kg, " kg (must be above 0)"));
    return;
  }
  mass_ = kg;
  Changed();
}

void Rigidbody::SetDrag(float d) {
  if (!std::isfinite(d) || d < 0) {
    Refuse(*this, "SetDrag", Cat(d));
    return;
  }
  drag_ = d;
  Changed();
}

void Rigidbody::SetAngularDrag(float d) {
  if (!std::isfinite(d) || d < 0) {
    Refuse(*this, "SetAngularDrag", Cat(d));
    return;
  }
  angularDrag_ = d;
  Changed();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  Changed();
}

void Rigidbody::SetIsKinematic(bool on) {
  isKinematic_ = on;
  Changed();
}

void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
  if (int(mode) < 0 || int(mode) > 1) {
    Refuse(*this, "SetCollisionDetection", Cat(int(mode)));
    return;
  }
  detection_ = mode;
  Changed();
}

void Rigidbody::SetConstraints(int flags) {
  // One unknown bit refuses the whole value, so the earlier constraints stay in force.
  if (flags & ~RigidbodyConstraints::FreezeAll) {
    Refuse(*this, "SetConstraints", Cat(flags));
    return;
  }
  constraints_ = flags;
  Changed();
}

void Rigidbody::SetFreezeRotation(bool on) {
  // Changes only the rotation bits, so frozen positions stay frozen.
  SetConstraints(on ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                    : (constraints_ & ~RigidbodyConstraints::FreezeRotation));
}

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  if (!Finite(local)) {
    Refuse(*this, "SetCenterOfMass", Str(local));
    return;
  }
  centerOfMass_ = local;
  Changed();
}

// ---- motion ---------------------------------------------------------------------------------

btRigidBody* Rigidbody::body() const {
  EnsureBody();
  return solid_->object.get();
}

// The velocity of the centre of mass; for other points of a spinning body use GetPointVelocity.
Vec3 Rigidbody::velocity() const { return ToVec3(body()->getLinearVelocity()); }
Vec3 Rigidbody::angularVelocity() const { return ToVec3(body()->getAngularVelocity()); }

void Rigidbody::SetVelocity(const Vec3& v) {
  if (!Finite(v)) {
    Refuse(*this, "SetVelocity", Str(v));
    return;
  }
  // Ignored without a message: a kinematic body's velocity follows from how it is moved.
  if (isKinematic_) return;
  body()->setLinearVelocity(ToBt(v));
  // Setting zero does not wake the body, so stopping a sleeping one leaves it asleep.
  if (v != Vec3(0)) body()->activate(true);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w)) {
    Refuse(*this, "SetAngularVelocity", Str(w));
    return;
  }
  if (isKinematic_) return;
  body()->setAngularVelocity(ToBt(w));
  if (w != Vec3(0)) body()->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  btRigidBody* b = body();
  // Adds the spin's share, angular velocity × arm from the centre of mass. Moving at (0, 0, 10)
  // and turning at (0, 1, 0), a point 2 m along x has (0, 0, 8).
  return ToVec3(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!Finite(force)) {
    Refuse(*this, "AddForce", Str(force));
    return;
  }
  if (isKinematic_) return;
  btRigidBody* b = body();
  // Forces add up until the step uses them, while impulses change the velocity at once. The two
  // modes that ignore mass multiply by it first, because Bullet divides by it: a VelocityChange of
  // 3 at 2 kg becomes an impulse of 6, which is 3 m/s.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * mass_)); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  AddForce(object().rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (!Finite(force) || !Finite(worldPoint)) {
    Refuse(*this, "AddForceAtPosition", Cat(Str(force), " at ", Str(worldPoint)));
    return;
  }
  if (isKinematic_) return;
  btRigidBody* b = body();
  // Bullet expects the arm from the centre of mass in world axes. A force (0, 10, 0) at arm (2, 0,
  // 0) also gives a torque of (0, 0, 20). The modes that ignore mass do so for the linear part;
  // the spin still depends on the inertia.
  const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * mass_), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * mass_), rel); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!Finite(torque)) {
    Refuse(*this, "AddTorque", Str(torque));
    return;
  }
  if (isKinematic_) return;
  btRigidBody* b = body();
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::Acceleration: {
      // Spin-up whatever the inertia: over one fixed step, like a force.
      const float dt = inWorld() ? engine().time().fixedDeltaTime() : 0.02f;
      // Acts immediately, so it is meant to be called once per fixed step: 5 rad/s² over 0.02 s
      // adds 0.1 rad/s. setAngularVelocity does not apply the angular factor, so it is multiplied
      // in here to keep frozen axes still.
      b->setAngularVelocity(b->getAngularVelocity() + t * dt * b->getAngularFactor());
      break;
    }
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(object().rotation() * localTorque, mode);
}

void Rigidbody::Sleep() {
  // Putting a kinematic body to sleep would replace the DISABLE_DEACTIVATION state that
  // ApplySettings gave it.
  if (isKinematic_) return;
  btRigidBody* b = body();
  // Velocities are cleared first so that the body starts from rest when it is woken.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { body()->activate(true); }

bool Rigidbody::IsSleeping() const { return body()->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::MovePosition(const Vec3& position) {
  if (!Finite(position)) {
    Refuse(*this, "MovePosition", Str(position));
    return;
  }
  // A kinematic body in the world only records the target, and a later call replaces an earlier
  // one. In any other case the object moves at once.
  if (isKinematic_ && state_ == State::In) {
    moveTo_ = true;
    movePosition_ = position;
  } else {
    object().SetPosition(position);
  }
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  // A rotation of almost zero length cannot be normalized, so it is refused along with non-finite
  // ones.
  if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z) || glm::length(rotation) < 1e-6f) {
    Refuse(*this, "MoveRotation", "a rotation that is not a finite quaternion");
    return;
  }
  if (isKinematic_ && state_ == State::In) {
    turnTo_ = true;
    moveRotation_ = glm::normalize(rotation);
  } else {
    object().SetRotation(rotation);
  }
}

// Teleports to the current pose, which also drops a recorded MovePosition or MoveRotation target.
void Rigidbody::ResetVelocity() { Teleport(object().position(), object().rotation()); }

void Rigidbody::Teleport(const Vec3& position, const Quat& rotation) {
  if (!Finite(position) || !std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
      !std::isfinite(rotation.z) || glm::length(rotation) < 1e-6f) {
    Refuse(*this, "Teleport", Cat(Str(position), " with a rotation that may not be finite"));
    return;
  }
  object().SetPositionAndRotation(position, glm::normalize(rotation));
  // A target recorded before the teleport would otherwise pull the body away from its new place.
  moveTo_ = turnTo_ = false;
  if (world_ && state_ == State::In) {
    // The object already has its new pose at this point; true asks for the motion to be stopped as
    // well.
    world_->Teleported(this, true);
    return;
  }
  btRigidBody* b = body();
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // Forces added before the teleport would otherwise still act on the body later.
  b->clearForces();
}

// Returns a copy, solid colliders first and then triggers. Colliders that have not been attached
// to the body yet are not included.
std::vector<Collider*> Rigidbody::colliders() const {
  std::vector<Collider*> out;
  if (solid_) out.insert(out.end(), solid_->children.begin(), solid_->children.end());
  if (trigger_) out.insert(out.end(), trigger_->children.begin(), trigger_->children.end());
  return out;
}

}  // namespace ks

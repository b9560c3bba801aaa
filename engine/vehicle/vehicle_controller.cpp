/*
 * Runs a Bullet raycast vehicle on the object's Rigidbody. In each fixed step Prepare builds or
 * rebuilds the vehicle if the body, world or wheels changed, SyncWheels copies the wheel settings
 * into Bullet, Publish reads back the last step's results, and the inputs become steering, engine
 * force and brakes for the next physics step. LateUpdate publishes again and places the wheel
 * meshes. wheels_, Bullet's wheel infos and the vehicle's own wheel states share one index, so
 * they are filled together in Build and dropped together in Teardown.
 */
#include "engine/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/bullet_vehicle.h"
#include "engine/vehicle/vehicle_input.h"
#include "engine/vehicle/vehicle_raycaster.h"
#include "engine/vehicle/vehicle_wheel.h"

namespace ks {

namespace {

// A wheel's spring never pushes with more than this many times the vehicle's weight (Bullet's
// own cap, 6000 N, would not carry a bus).
constexpr float kMaxLoadFactor = 4;
constexpr float kTwoPi = 6.283185307179586f;
// Mounts that moved less than this since the inertia floor was taken leave it as it is: the
// mounts are worked out from world poses, which wobble in the last bits as the body moves.
constexpr float kMountSlack = 0.001f;

// Compares axis by axis, so a shift beyond the slack on one axis is enough.
bool MovedFrom(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x > kMountSlack || d.y > kMountSlack || d.z > kMountSlack;
}

// The drive fades out over this band below the speed limit instead of switching off.
float SpeedCut(float speed, float limit) {
  // With a limit of 20 the band is 1 m/s, so at 19.5 half the drive is left and at 20 none. The
  // 0.5 minimum keeps the divisor above zero for small limits.
  const float band = std::max(0.5f, 0.05f * limit);
  return Clamp01((limit - speed) / band);
}

std::string PathOf(const Component& c) { return c.gameObject() ? c.gameObject()->Path() : std::string("?"); }

// Bits of VehicleController::reported_ for problems that are not fields.
enum Problem : unsigned { kNoWorld = 1u << 28, kNoBody = 1u << 29, kNoWheels = 1u << 30 };

}  // namespace

void VehicleController::Reflect(ClassBuilder<VehicleController>& c) {
  c.Field("input", &VehicleController::input)
      .Field("engineForceCurve", &VehicleController::engineForceCurve)
      .Field("maxForwardSpeed", &VehicleController::maxForwardSpeed)
      .Field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
      .Field("maxBrakeForce", &VehicleController::maxBrakeForce)
      .Field("directionSwitchSpeed", &VehicleController::directionSwitchSpeed)
      .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .Field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
      .Field("steerFadeSpeed", &VehicleController::steerFadeSpeed)
      .Field("steerSpeed", &VehicleController::steerSpeed)
      .Field("rollingResistance", &VehicleController::rollingResistance)
      .Field("airDrag", &VehicleController::airDrag)
      .Field("engineBraking", &VehicleController::engineBraking)
      .Field("idleRpm", &VehicleController::idleRpm)
      .Field("maxRpm", &VehicleController::maxRpm)
      .Field("gearSpeeds", &VehicleController::gearSpeeds)
      .Field("engineRunning", &VehicleController::engineRunning)
      // state, written every step
      .Field("speed", &VehicleController::speed)
      .Field("speedKmh", &VehicleController::speedKmh)
      .Field("forwardSpeed", &VehicleController::forwardSpeed)
      .Field("engineRpm", &VehicleController::engineRpm)
      .Field("engineSpeed", &VehicleController::engineSpeed)
      .Field("gear", &VehicleController::gear)
      .Field("throttle", &VehicleController::throttle)
      .Field("brakeForce", &VehicleController::brakeForce)
      .Field("steerAngle", &VehicleController::steerAngle)
      .Field("groundedWheels", &VehicleController::groundedWheels)
      .Field("wheelSlip", &VehicleController::wheelSlip)
      .Field("holding", &VehicleController::holding)
      // after the game's components, so the inputs written this step count this step
      .Order(100);
}
KS_DEFINE_COMPONENT(VehicleController)

VehicleController::VehicleController() = default;
// Bullet's world holds a plain pointer to the vehicle, so it has to be taken out before the
// members are destroyed.
VehicleController::~VehicleController() { Teardown(); }

VehicleWheel* VehicleController::wheel(std::size_t i) const { return i < wheels_.size() ? wheels_[i].get() : nullptr; }

btRaycastVehicle* VehicleController::raycastVehicle() const { return vehicle_.get(); }

void VehicleController::OnEnable() { steer_ = 0; }

void VehicleController::OnDisable() {
  // Comes before the resets so that the body and the world are released first; the published
  // readings then drop to zero instead of keeping their last driven values.
  Teardown();
  speed = speedKmh = forwardSpeed = 0;
  engineRpm = engineSpeed = 0;
  gear = 0;
  engine_ = EngineState{};
  throttle = 0;
  brakeForce = 0;
  groundedWheels = 0;
  wheelSlip = 0;
  holding = false;
}

void VehicleController::OnDestroy() { Teardown(); }

// ---- building ---------------------------------------------------------------------------

bool VehicleController::Prepare() {
  // Returns true only with a vehicle standing on a body that is in the physics world; FixedUpdate
  // relies on this when it dereferences body_, world_ and vehicle_. On failure the old vehicle is
  // torn down, and the next step tries again.
  if (!physics_) physics_ = engine().module<PhysicsWorld>();
  PhysicsWorld* world = physics_;
  // The body the vehicle is built on stays the object's Rigidbody for as long as it lives.
  Rigidbody* rb = body_.get();
  if (!rb) rb = GetComponent<Rigidbody>();
  if (!world || !rb || !rb->isActiveAndEnabled()) {
    const unsigned bit = world ? kNoBody : kNoWorld;
    // The bit limits the log to one line per kind of problem, since this path can run every step.
    if (!(reported_ & bit))
      Log::Error("VehicleController on ", PathOf(*this),
                 world ? ": needs an enabled Rigidbody on its object; it does nothing until it has one"
                       : ": the engine has no physics world; it does nothing");
    reported_ |= bit;
    Teardown();
    return false;
  }
  if (!rb->inPhysicsWorld()) world->SyncTransforms();  // a body enabled this frame joins now
  if (!rb->inPhysicsWorld()) {
    Teardown();
    return false;
  }
  // A vehicle is tied to one world and one body through its raycaster and action, so a change of
  // either calls for a new one.
  const bool fresh = !vehicle_ || world != world_ || rb != body_.get();
  if (fresh || WheelsStale()) {
    CollectWheels();
    // Stale wheels alone do not force a rebuild: if the collected list matches in content and
    // order, the present vehicle and its suspension state are kept.
    bool same = !fresh && found_.size() == wheels_.size();
    for (std::size_t i = 0; same && i < found_.size(); ++i) same = found_[i] == wheels_[i].get();
    if (!same) Build(*world, *rb);
  }
  if (wheels_.empty() && !(reported_ & kNoWheels)) {
    Log::Warning("VehicleController on ", PathOf(*this), ": no enabled VehicleWheel below it; it cannot drive");
    reported_ |= kNoWheels;
  }
  // Kept awake while it is a vehicle: its wheels act on it every step, and a sleeping body
  // would not feel the throttle.
  btRigidBody* b = rb->body();
  // The state check skips bodies already kept awake, and kinematic ones are left to their own
  // activation state.
  if (!rb->isKinematic() && b->getActivationState() != DISABLE_DEACTIVATION)
    b->forceActivationState(DISABLE_DEACTIVATION);
  return true;
}

bool VehicleController::WheelsStale() const {
  if (wheelsChanged_) return true;
  // A wheel's own check runs before this in the step; this one catches a wheel moved away by a
  // component that runs between the two.
  const Object* self = gameObject();
  for (const Ref<VehicleWheel>& r : wheels_) {
    // Destroyed, disabled or reparented wheels all count as stale, because Bullet would go on
    // simulating them as part of this vehicle.
    const VehicleWheel* w = r.get();
    if (!w || !w->isActiveAndEnabled() || !w->object().IsChildOf(self)) return true;
  }
  return false;
}

void VehicleController::CollectWheels() {
  // Cleared before the search, so a change flagged from here on is picked up by the next step.
  wheelsChanged_ = false;
  found_.clear();
  object().CollectInChildren(VehicleWheel::StaticClass(), false, [this](Component* c) {
    if (c->isActiveAndEnabled()) found_.push_back(static_cast<VehicleWheel*>(c));
  });
  // A wheel that came before this controller did not tell it: it does from now on.
  for (VehicleWheel* w : found_) {
    auto& told = w->told_;
    // The search keeps this controller from being entered twice when the wheels are collected
    // again.
    if (std::find(told.begin(), told.end(), this) == told.end()) told.emplace_back(this);
  }
}

void VehicleController::Build(PhysicsWorld& world, Rigidbody& body) {
  // Works from found_, which CollectWheels must have filled; Teardown empties wheels_ but leaves
  // found_ alone. It also drops body_ and world_, so those are set only afterwards.
  Teardown();
  world_ = &world;
  body_.reset(&body);
  raycaster_ = std::make_unique<VehicleRaycaster>(*world.bullet(), body.body(), gameObject());
  const btRaycastVehicle::btVehicleTuning tuning;  // every value is set per wheel in SyncWheels
  vehicle_ = std::make_unique<BulletVehicle>(tuning, body, raycaster_.get());
  for (VehicleWheel* w : found_) {
    const VehicleWheel::Setup s = w->CheckedSetup();
    // The mount at the origin is a placeholder that SyncWheels replaces below. The two vectors
    // after it are the ray direction, straight down, and the axle, both in the chassis frame.
    btWheelInfo& info = vehicle_->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), s.restLength,
                                           s.radius, tuning, w->steer);
    info.m_rotation = w->spin;  // a rebuilt vehicle's wheels carry on turning where they were
    wheels_.emplace_back(w);
  }
  // Sized before SyncWheels and before the action joins the world, so that each wheel index has a
  // state entry once stepping begins.
  vehicle_->wheels.resize(wheels_.size());
  const btRigidBody* b = body.body();
  // A body with zero inverse mass, such as a kinematic one, has no usable mass in Bullet, so the
  // Rigidbody's own figure is used.
  SyncWheels(b->getInvMass() > 0 ? float(1 / b->getInvMass()) : body.mass(), glm::length(world.gravity()));
  vehicle_->resetSuspension();
  // Comes last of the Bullet calls: from here the world steps the vehicle, so its wheels must be
  // complete.
  world.bullet()->addAction(vehicle_.get());
  seenInvMass_ = -1;  // the floor follows the new wheels
  ++builds_;
}

// May be called at any time and more than once, as each part is skipped when already gone. The
// order matters: the action leaves the world before the vehicle is freed, and the vehicle goes
// before the raycaster it points to.
void VehicleController::Teardown() {
  if (vehicle_ && world_ && world_->bullet()) world_->bullet()->removeAction(vehicle_.get());
  if (Rigidbody* rb = body_.get()) {
    btRigidBody* b = rb->body();
    // Only the keep-awake state that Prepare sets is undone; a body that has since been given
    // another state keeps it. Activating it restarts its sleep timer, so it can settle normally.
    if (!rb->isKinematic() && b->getActivationState() == DISABLE_DEACTIVATION) {
      b->forceActivationState(ACTIVE_TAG);
      b->activate(true);
    }
  }
  vehicle_.reset();
  raycaster_.reset();
  wheels_.clear();
  body_.reset();
  world_ = nullptr;
  seenInvMass_ = -1;
}

// ---- each step ----------------------------------------------------------------------------

void ReplaceSetting(const Component& c, unsigned& reported, float& field, unsigned mask, const char* name,
                    const char* rule, float fallback) {
  // Writes the fallback into the field itself, so the next check passes and later code reads a
  // usable value. The bit silences the log if the same field goes bad again.
  if (!(reported & mask))
    Log::Error(c.GetClass().name, ".", name, " on ", PathOf(c), ": ", field, " is not ", rule, "; using ", fallback);
  reported |= mask;
  field = fallback;
}

void VehicleController::CheckFields() {
  namespace d = controller_defaults;
  // Bits are handed out in call order: the 13 number checks take 0 to 12, the curve 13 and the
  // gears 14. They must stay below 28, where the Problem bits start.
  int bit = 0;
  auto check = [&](float& field, const char* name, const char* rule, bool ok, float fallback) {
    const unsigned mask = 1u << bit++;
    // The finite test is needed beside the range rule because infinity would pass a rule such as
    // "above 0".
    if (!(std::isfinite(field) && ok)) ReplaceSetting(*this, reported_, field, mask, name, rule, fallback);
  };
  check(maxForwardSpeed, "maxForwardSpeed", "above 0", maxForwardSpeed > 0, d::kMaxForwardSpeed);
  check(maxReverseSpeed, "maxReverseSpeed", "0 or more", maxReverseSpeed >= 0, d::kMaxReverseSpeed);
  check(maxBrakeForce, "maxBrakeForce", "0 or more", maxBrakeForce >= 0, d::kMaxBrakeForce);
  check(directionSwitchSpeed, "directionSwitchSpeed", "0 or more", directionSwitchSpeed >= 0, d::kDirectionSwitchSpeed);
  check(maxSteerAngle, "maxSteerAngle", "within 0..80", maxSteerAngle >= 0 && maxSteerAngle <= 80, d::kMaxSteerAngle);
  check(highSpeedSteerAngle, "highSpeedSteerAngle", "within 0..80",
        highSpeedSteerAngle >= 0 && highSpeedSteerAngle <= 80, d::kHighSpeedSteerAngle);
  check(steerFadeSpeed, "steerFadeSpeed", "above 0", steerFadeSpeed > 0, d::kSteerFadeSpeed);
  check(steerSpeed, "steerSpeed", "above 0", steerSpeed > 0, d::kSteerSpeed);
  check(rollingResistance, "rollingResistance", "0 or more", rollingResistance >= 0, d::kRollingResistance);
  check(airDrag, "airDrag", "0 or more", airDrag >= 0, d::kAirDrag);
  check(engineBraking, "engineBraking", "0 or more", engineBraking >= 0, d::kEngineBraking);
  check(idleRpm, "idleRpm", "above 0", idleRpm > 0, d::kIdleRpm);
  // Has to follow the idleRpm check, since both the rule and the fallback use the corrected value.
  // Doubling keeps the fallback valid for a high idle: 3000 gives at least 6000.
  check(maxRpm, "maxRpm", "above idleRpm", maxRpm > idleRpm, std::max(d::kMaxRpm, idleRpm * 2));
  const unsigned curveBit = 1u << bit++, gearsBit = 1u << bit++;
  if (const std::string p = CurveProblem(engineForceCurve); !p.empty()) {
    if (!(reported_ & curveBit))
      Log::Error("VehicleController.engineForceCurve on ", PathOf(*this), ": ", p, "; using the default curve");
    reported_ |= curveBit;
    engineForceCurve = DefaultForceCurve();
  }
  if (const std::string p = GearsProblem(gearSpeeds); !p.empty()) {
    if (!(reported_ & gearsBit))
      Log::Error("VehicleController.gearSpeeds on ", PathOf(*this), ": ", p, "; using the default gears");
    reported_ |= gearsBit;
    gearSpeeds = DefaultGearSpeeds();
  }
}

// Runs every step, so edits to wheel settings or positions take effect without a rebuild. It also
// measures the box around the mounts and the largest radius, which InertiaStale and KeepInertia
// use.
void VehicleController::SyncWheels(float mass, float gravity) {
  const Object& self = object();
  const Quat toBody = glm::inverse(self.rotation());
  const Vec3 centre = body_->worldCenterOfMass();
  // Bullet's spring and damper rates are per kilogram of chassis.
  const float perKg = mass > 0 ? 1 / mass : 0;
  // Starts inside out so that the first mount sets both corners. With no wheels it stays that way,
  // and KeepInertia skips its work in that case.
  Vec3 lo(BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT);
  float radius = 0;
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    btWheelInfo& info = vehicle_->getWheelInfo(int(i));
    VehicleWheel* w = wheels_[i].get();
    if (!w) {
      // Destroyed since: its mount stays where it was, as Bullet still has it.
      const Vec3 at = ToVec3(info.m_chassisConnectionPointCS);
      lo = glm::min(lo, at);
      hi = glm::max(hi, at);
      radius = std::max(radius, float(info.m_wheelsRadius));
      continue;
    }
    const VehicleWheel::Setup s = w->CheckedSetup();
    // Bullet measures from the centre of mass and hangs the wheel below its mount. Lifting by the
    // rest length puts the unloaded hub at the wheel object: a wheel 0.5 below the centre with 0.3
    // rest length gets its mount at -0.2.
    const Vec3 at = toBody * (w->object().position() - centre) + Vec3(0, s.restLength, 0);
    lo = glm::min(lo, at);
    hi = glm::max(hi, at);
    radius = std::max(radius, s.radius);
    info.m_chassisConnectionPointCS = ToBt(at);
    info.m_suspensionRestLength1 = s.restLength;
    // Bullet takes this one length in centimetres.
    info.m_maxSuspensionTravelCm = s.travel * 100;
    info.m_wheelsRadius = s.radius;
    info.m_suspensionStiffness = s.stiffness * perKg;
    info.m_wheelsDampingCompression = s.damping * perKg;
    info.m_wheelsDampingRelaxation = s.rebound * perKg;
    info.m_frictionSlip = s.frictionSlip;
    info.m_rollInfluence = s.rollInfluence;
    // For 10000 kg at 9.81 the cap is 392400 N per wheel. The minimum of 1 keeps the springs
    // working when gravity is zero or very weak.
    info.m_maxSuspensionForce = kMaxLoadFactor * mass * std::max(gravity, 1.0f);
    info.m_bIsFrontWheel = w->steer;
    info.m_rotation = std::fmod(info.m_rotation, kTwoPi);  // keeps its precision over a long drive
  }
  mountLo_ = lo;
  mountHi_ = hi;
  mountRadius_ = radius;
}

bool VehicleController::InertiaStale() const {
  // Build and Teardown set -1, which no real inverse mass equals, to force a fresh look.
  if (seenInvMass_ < 0) return true;
  const btRigidBody* b = body_->body();
  // Exact comparison works because the seen values were read from this same body; a difference
  // means something else set its mass or inertia.
  if (float(b->getInvMass()) != seenInvMass_ || ToVec3(b->getInvInertiaDiagLocal()) != seenInvInertia_) return true;
  return MovedFrom(mountLo_, floorLo_) || MovedFrom(mountHi_, floorHi_) ||
         std::abs(mountRadius_ - floorRadius_) > kMountSlack;
}

// Uses the mounts SyncWheels measured this step.
void VehicleController::KeepInertia(float mass) {
  // Raises the body's inertia to at least that of a solid block of the same mass, axis by axis.
  // The mounts are recorded even when nothing is raised, otherwise InertiaStale would stay true
  // every step.
  btRigidBody* b = body_->body();
  floorLo_ = mountLo_;
  floorHi_ = mountHi_;
  floorRadius_ = mountRadius_;
  if (mass > 0 && !wheels_.empty()) {
    // The block spans the wheels' mounts, and the wheels' height.
    const btVector3 size = ToBt(mountHi_ - mountLo_) + btVector3(0, 2 * btScalar(mountRadius_), 0);
    const btVector3 sq = size * size;
    // The solid box formula, mass / 12 times the sum of the other two sides squared. A 2 x 1 x 6
    // block of 12000 kg gives 37000, 40000 and 5000.
    const btVector3 least = btVector3(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y()) * (btScalar(mass) / 12);
    const btVector3 inv = b->getInvInertiaDiagLocal();
    btVector3 now, want;
    bool low = false;
    for (int k = 0; k < 3; ++k) {
      now[k] = inv[k] > 0 ? 1 / inv[k] : BT_LARGE_FLOAT;  // 0: the axis does not turn at all
      want[k] = std::max(now[k], least[k]);
      // The 0.1% margin stops rounding in the inverse from counting as too low.
      low = low || now[k] < least[k] * btScalar(0.999);
    }
    if (low) {
      // setMassProps stores only the local inertia; the world-space tensor must be refreshed after
      // it for the new values to act.
      b->setMassProps(mass, want);
      b->updateInertiaTensor();
    }
  }
  // Read back after the write, so the next InertiaStale does not mistake this change for one from
  // outside.
  seenInvMass_ = float(b->getInvMass());
  seenInvInertia_ = ToVec3(b->getInvInertiaDiagLocal());
}

// Turns pedals into a signed engine force and a brake force. A pedal against the motion brakes
// until the speed is within directionSwitchSpeed, then drives: at a threshold of 1, reverse at 3
// m/s brakes and at 0.5 m/s pulls backwards. Forward wins when both pedals are pressed.
VehicleController::Drive VehicleController::ComputeDrive(float v, float forwardIn, float reverseIn,
                                                         float handbrakeIn) const {
  Drive d;
  float pedalBrake = 0;
  float demand = 0;  // signed
  if (forwardIn > 0) {
    if (v < -directionSwitchSpeed)
      pedalBrake = forwardIn;  // rolling backwards: the pedal first stops it
    else
      demand = forwardIn;
  } else if (reverseIn > 0) {
    if (v > directionSwitchSpeed)
      pedalBrake = reverseIn;  // rolling forward: reverse first brakes
    else
      demand = -reverseIn;
  }
  // The handbrake takes drive away in proportion: at 0.25 three quarters remain, and at 1 none.
  demand *= 1 - handbrakeIn;
  if (!engineRunning) demand = 0;
  if (demand > 0)
    d.force = demand * CurveForce(engineForceCurve, std::max(v, 0.0f)) * SpeedCut(v, maxForwardSpeed);
  else if (demand < 0)
    d.force = demand * CurveForce(engineForceCurve, std::max(-v, 0.0f)) * SpeedCut(-v, maxReverseSpeed);
  d.demand = std::abs(demand);
  d.reversing = demand < 0;
  // Takes the stronger of pedal and handbrake rather than their sum, so using both does not double
  // the force. Only the handbrake feeds `hold`.
  d.brake = std::max(pedalBrake, handbrakeIn) * maxBrakeForce;
  d.hold = handbrakeIn * maxBrakeForce;
  return d;
}

void VehicleController::FixedUpdate() {
  if (!Prepare()) return;
  // Precedes all use of the settings, because the divisions by steerFadeSpeed and the rpm range
  // below depend on the corrected values.
  CheckFields();
  Rigidbody& rb = *body_;
  const btRigidBody* b = rb.body();
  const float mass = b->getInvMass() > 0 ? float(1 / b->getInvMass()) : rb.mass();
  const float gravity = glm::length(world_->gravity());
  const float dt = engine().time().fixedDeltaTime();
  SyncWheels(mass, gravity);
  // Must follow SyncWheels, whose fresh mounts it compares.
  if (InertiaStale()) KeepInertia(mass);
  // Brings forwardSpeed up to date with the body before steering and drive are worked out from it.
  Publish();

  VehicleInput::Values in;
  VehicleInput* source = Input();
  // A missing or disabled input leaves `in` at its default values.
  if (source && source->isActiveAndEnabled()) in = source->Read();

  // Steering: the lock narrows with speed; the wheels turn towards it at steerSpeed.
  const float fade = Clamp01(std::abs(forwardSpeed) / steerFadeSpeed);
  // With 40 degrees at rest, 10 at speed and a fade speed of 20, the lock at 10 m/s is 25 degrees.
  const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fade;
  const float target = in.steering * lock;
  const float turn = steerSpeed * dt;
  // At 90 degrees per second and a 0.02 s step the wheels turn by at most 1.8 degrees, and the
  // clamp lets them land on the target without overshoot.
  steer_ += std::clamp(target - steer_, -turn, turn);

  const Drive d = ComputeDrive(forwardSpeed, in.forward, in.reverse, in.handbrake);
  int driven = 0, braked = 0;
  for (const auto& w : wheels_)
    if (VehicleWheel* p = w.get()) {
      // The flags add up as 0 or 1, giving the number of wheels that share the force.
      driven += p->drive;
      braked += p->brake;
    }
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    VehicleWheel* w = wheels_[i].get();
    const int k = int(i);
    // Destroyed wheels still exist in Bullet, so they are given zeros rather than skipped, or they
    // would keep their last command. A divisor cannot be zero where it is used, as that wheel was
    // counted above. A brake of 40000 N on 4 wheels at 0.02 s becomes 200 N s each.
    vehicle_->setSteeringValue(w && w->steer ? steer_ * kDeg2Rad : 0, k);
    vehicle_->applyEngineForce(w && w->drive ? d.force / float(driven) : 0, k);
    // Bullet takes a wheel's brake as the impulse it may apply in one step.
    vehicle_->setBrake(w && w->brake ? d.brake / float(braked) * dt : 0, k);
  }
  const bool coasting = engineRunning && d.demand == 0;
  // The sum is in newtons: 0.01 rolling resistance on 10000 kg at 9.81 adds 981 N, and an airDrag
  // of 5 at 20 m/s adds 2000 N.
  vehicle_->command.resistance =
      rollingResistance * mass * gravity + airDrag * forwardSpeed * forwardSpeed + (coasting ? engineBraking : 0);
  vehicle_->command.hold = braked > 0 ? d.hold : 0;

  const EngineSpec spec{idleRpm, maxRpm, &gearSpeeds};
  StepEngine(engine_, spec, forwardSpeed, d.demand, d.reversing, engineRunning, dt);
  // Drive and brake are reported as zero when no wheel can apply them, whatever the pedals ask.
  throttle = driven > 0 ? d.demand : 0;
  brakeForce = braked > 0 ? d.brake : 0;
  steerAngle = steer_;
  gear = engine_.gear;
  engineRpm = engine_.rpm;
  // 0 at idle and 1 at maxRpm: with 600 and 2600, 1600 rpm gives 0.5. CheckFields keeps the range
  // above zero.
  engineSpeed = engineRunning ? Clamp01((engine_.rpm - idleRpm) / (maxRpm - idleRpm)) : 0;
}

VehicleInput* VehicleController::Input() { return SetOrOwn(*this, input, foundInput_); }

void VehicleController::LateUpdate() {
  if (!vehicle_ || !body_.get()) return;
  // Frames and fixed steps need not line up, so the readings are refreshed once more before the
  // meshes are placed.
  Publish();
  MoveVisuals();
}

void VehicleController::Publish() {
  Rigidbody* rb = body_.get();
  if (!rb || !vehicle_) return;
  // Over the ground: the body's velocity leaves each step with the wheels' push for the next
  // step's gravity in it, which is no motion at all.
  const Vec3 v = rb->velocity();
  const Vec3 up = object().up();
  // Motion along the vehicle's own up axis is removed, so bouncing on the springs does not count
  // as speed.
  speed = glm::length(v - up * glm::dot(v, up));
  speedKmh = speed * 3.6f;
  forwardSpeed = glm::dot(v, object().forward());
  // While the vehicle is not live, contacts, slip and rpm read zero, but steering and spin still
  // come from Bullet's wheel info.
  const bool live = vehicle_->Live();
  groundedWheels = live ? vehicle_->grounded : 0;
  holding = live && vehicle_->holding;
  wheelSlip = 0;
  const float dt = engine().time().fixedDeltaTime();
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    VehicleWheel* w = wheels_[i].get();
    if (!w) continue;
    const btWheelInfo& info = vehicle_->getWheelInfo(int(i));
    const BulletVehicle::WheelState& s = vehicle_->wheels[i];
    w->grounded = live && s.grounded;
    w->bottomed = live && s.bottomed;
    // With a rest length of 0.3 and a present length of 0.2, the spring is compressed by 0.1.
    w->compression = w->grounded ? float(info.m_suspensionRestLength1 - info.m_raycastInfo.m_suspensionLength) : 0;
    w->slip = w->grounded ? s.slip : 0;
    w->skid = w->grounded ? s.skid : 0;
    // Bullet stores the turn of one step in radians: 0.2 in 0.02 s is 10 rad/s, about 95 rpm.
    w->rpm = live && dt > 0 ? float(info.m_deltaRotation) / dt * 60 / kTwoPi : 0;
    w->steerAngle = float(info.m_steering) * kRad2Deg;
    w->spin = float(info.m_rotation);
    // A wheel in the air keeps its last contact, so readers must check `grounded` first.
    if (w->grounded) {
      w->contactPoint = ToVec3(s.point);
      w->contactNormal = ToVec3(s.normal);
    }
    wheelSlip = std::max(wheelSlip, w->slip);
  }
}

void VehicleController::MoveVisuals() {
  const Object& self = object();
  const Quat bodyRot = self.rotation();
  const Quat toBody = glm::inverse(bodyRot);
  const Vec3 centre = body_->worldCenterOfMass();
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    VehicleWheel* w = wheels_[i].get();
    if (!w) continue;
    Object* vis = w->visual.get();
    // Without an assigned visual, the wheel object's first child serves as the mesh.
    if (!vis && w->object().childCount() > 0) vis = w->object().GetChild(0);
    if (!vis) continue;
    // Taken once per visual, before this method first moves it; taking it again later would build
    // the steering and spin into the base pose.
    if (w->visualBase_.get() != vis) {
      // Its pose as authored, kept relative to the vehicle, so the mesh may point any way.
      w->visualBase_.reset(vis);
      w->visualRotation_ = toBody * vis->rotation();
      w->visualOffset_ = toBody * (vis->position() - w->object().position());
    }
    const btWheelInfo& info = vehicle_->getWheelInfo(int(i));
    // The mount lowered by the present spring length: a mount at -0.2 with 0.2 of spring puts the
    // hub at -0.4 from the centre of mass.
    const Vec3 hub = ToVec3(info.m_chassisConnectionPointCS) - Vec3(0, float(info.m_raycastInfo.m_suspensionLength), 0);
    // The right-hand turn applies first, so the wheel rolls about its axle and is then steered.
    // Swapped, a steered wheel would tumble about the vehicle's axle line.
    const Quat turn =
        glm::angleAxis(float(info.m_steering), Vec3(0, 1, 0)) * glm::angleAxis(float(info.m_rotation), Vec3(1, 0, 0));
    // With no steering or spin, bodyRot cancels the toBody in the stored pose and the mesh keeps
    // its authored orientation on the vehicle.
    vis->SetPositionAndRotation(centre + bodyRot * (hub + w->visualOffset_), bodyRot * turn * w->visualRotation_);
  }
}

}  // namespace ks

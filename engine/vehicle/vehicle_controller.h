// The vehicle controller: turns the object's Rigidbody into a wheeled vehicle on Bullet's
// raycast vehicle. Each fixed step, after the game has written the VehicleInput, it
//   - builds the Bullet vehicle from the wheels below it (again whenever a wheel comes or goes,
//     or the body changes) and adds it to the physics world as an action. It keeps its list of
//     wheels rather than search its tree every step: the wheels tell it when they come, go or
//     move (see vehicle_wheel.h), and each step it checks that those it has are still live
//     and below it;
//   - steers the steering wheels towards steering × the lock for this speed (full lock at a
//     stand, less with speed, so a bus at town speed cannot be flung over), at steerSpeed;
//   - drives: forward pushes ahead (braking first while the vehicle rolls backwards); reverse
//     brakes while it rolls forward faster than directionSwitchSpeed and otherwise drives it
//     backwards; the handbrake holds the braked wheels and cuts the drive in proportion; above
//     maxForwardSpeed (maxReverseSpeed backwards) the drive is cut;
//   - spreads the drive force over the driven wheels and the brake force (maxBrakeForce × the
//     strongest of handbrake and braking pedal) over the braked wheels;
//   - runs the engine's gearbox for the rpm that engine audio follows.
// After the physics step it publishes speed, rpm, grounded wheels and slip, and in the late
// update it spins and steers the wheels' visual objects.
//
// A chassis whose colliders are all off (the SOS recovery switches the body off for a while)
// gets from its Rigidbody the inertia of a one-metre cube, so little that on springs metres
// apart each step's damping overshoots and the body flips over; the controller then gives it
// at least the inertia of a solid block over its wheels. Real colliders give more, and a body
// with them is left as it is. The physics module sets a body's mass properties afresh whenever
// its mass, colliders or centre of mass change, so the floor is checked again whenever Bullet's
// mass or inertia for the body are not what the controller last left them at, when the vehicle
// is built, and when the wheels' mounts move on the chassis.
//
// Disabled (plane mode), the vehicle leaves the physics world: no drive, no steering, no
// wheel rays, and the body is an ordinary rigid body again; enabling builds it afresh.
// A kinematic or paused body is left alone by the vehicle while it stays so.
//
// Fields are checked every step where they are used; a bad value (from a file, or the game's
// per-step writes) is logged once, naming the field, and the default is used instead.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"
#include "engine/vehicle/engine_model.h"

class btRaycastVehicle;

namespace ks {

class BulletVehicle;
class PhysicsWorld;
class Rigidbody;
class VehicleInput;
class VehicleRaycaster;
class VehicleWheel;

// What the vehicle components share.
// A component's own `set` reference, or else the T on its own object, looked up once and kept
// in `found` while `set` stays null.
template <class T> T* SetOrOwn(const Component& self, const Ref<T>& set, Ref<T>& found) {
  if (T* s = set.get()) return s;
  if (!found.get()) found.reset(self.GetComponent<T>());
  return found.get();
}
// A set-up value that breaks its rule: logged once (with the class, field, object and rule) for
// each bit of `mask` not yet in `reported`, and replaced by `fallback`.
void ReplaceSetting(const Component& c, unsigned& reported, float& field, unsigned mask, const char* name,
                    const char* rule, float fallback);

// The set-up defaults: a small car.
namespace controller_defaults {
inline constexpr float kMaxForwardSpeed = 45;
inline constexpr float kMaxReverseSpeed = 8;
inline constexpr float kMaxBrakeForce = 10000;
inline constexpr float kDirectionSwitchSpeed = 0.5f;
inline constexpr float kMaxSteerAngle = 35;
inline constexpr float kHighSpeedSteerAngle = 8;
inline constexpr float kSteerFadeSpeed = 30;
inline constexpr float kSteerSpeed = 150;
inline constexpr float kRollingResistance = 0.012f;
inline constexpr float kAirDrag = 0.4f;
inline constexpr float kEngineBraking = 500;
inline constexpr float kIdleRpm = 800;
inline constexpr float kMaxRpm = 6000;
}  // namespace controller_defaults

class VehicleController : public Component {
  KS_COMPONENT(VehicleController, Component)

public:
  VehicleController();
  ~VehicleController() override;

  // ---- set-up (a small car by default; see city_bus.h for the bus)
  Ref<VehicleInput> input;  // null: the VehicleInput on this object
  // (speed m/s, total drive force N) keys, speeds ascending.
  std::vector<Vec2> engineForceCurve = DefaultForceCurve();
  float maxForwardSpeed = controller_defaults::kMaxForwardSpeed;  // m/s; the drive is cut above it
  float maxReverseSpeed = controller_defaults::kMaxReverseSpeed;  // m/s
  // N over all braked wheels; the game rewrites it every step.
  float maxBrakeForce = controller_defaults::kMaxBrakeForce;
  // m/s: below it reverse drives backwards instead of braking (forward likewise).
  float directionSwitchSpeed = controller_defaults::kDirectionSwitchSpeed;
  float maxSteerAngle = controller_defaults::kMaxSteerAngle;              // degrees of lock at a stand
  float highSpeedSteerAngle = controller_defaults::kHighSpeedSteerAngle;  // degrees of lock at steerFadeSpeed and above
  float steerFadeSpeed = controller_defaults::kSteerFadeSpeed;            // m/s
  float steerSpeed = controller_defaults::kSteerSpeed;                    // degrees per second the steered wheels turn
  float rollingResistance = controller_defaults::kRollingResistance;      // share of the weight
  float airDrag = controller_defaults::kAirDrag;                          // N per (m/s)²
  float engineBraking = controller_defaults::kEngineBraking;              // N while in gear with the throttle off
  float idleRpm = controller_defaults::kIdleRpm;
  float maxRpm = controller_defaults::kMaxRpm;
  std::vector<float> gearSpeeds = DefaultGearSpeeds();  // m/s at maxRpm per forward gear
  bool engineRunning = true;                            // off: no drive, the rpm falls to 0

  static std::vector<Vec2> DefaultForceCurve() { return {{0, 5000}, {10, 4200}, {25, 2800}, {45, 1600}}; }
  static std::vector<float> DefaultGearSpeeds() { return {8, 15, 23, 32, 45}; }

  // ---- state, written every fixed step and late update
  float speed = 0;  // m/s over the ground, whichever way
  float speedKmh = 0;
  float forwardSpeed = 0;  // m/s along the vehicle's forward axis, negative backwards
  float engineRpm = 0;
  float engineSpeed = 0;  // 0 at idle .. 1 at maxRpm; 0 with the engine off
  int gear = 0;           // 0 neutral, -1 reverse, 1.. forward
  float throttle = 0;     // drive applied, 0..1
  float brakeForce = 0;   // N applied by brakes and handbrake
  float steerAngle = 0;   // degrees, positive to the right
  int groundedWheels = 0;
  float wheelSlip = 0;   // m/s, the most any wheel slides
  bool holding = false;  // the handbrake holds the vehicle where it stopped

  // The wheels in the vehicle now, in the order of the hierarchy when it took them (null for
  // one destroyed since).
  std::size_t wheelCount() const { return wheels_.size(); }
  VehicleWheel* wheel(std::size_t i) const;
  // The Bullet vehicle while it is in the world; null otherwise.
  btRaycastVehicle* raycastVehicle() const;
  const VehicleRaycaster* raycaster() const { return raycaster_.get(); }
  // How often the vehicle has been built (tests, diagnostics).
  int builds() const { return builds_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;

private:
  friend class VehicleWheel;
  struct Drive {
    float force = 0;   // N, signed: positive ahead
    float brake = 0;   // N
    float hold = 0;    // N the handbrake may hold with
    float demand = 0;  // 0..1
    bool reversing = false;
  };

  bool Prepare();
  void Build(PhysicsWorld& world, Rigidbody& body);
  void Teardown();
  // A wheel on or below its object came, went or moved: look again at the next step.
  void WheelsChanged() { wheelsChanged_ = true; }
  bool WheelsStale() const;
  void CollectWheels();
  void CheckFields();
  // Logs a bad field (once for each) and puts `fallback` in its place.
  VehicleInput* Input();
  void SyncWheels(float mass, float gravity);
  bool InertiaStale() const;
  void KeepInertia(float mass);
  Drive ComputeDrive(float fwdSpeed, float forwardIn, float reverseIn, float handbrakeIn) const;
  void Publish();
  void MoveVisuals();

  PhysicsWorld* physics_ = nullptr;  // the engine's, once found (modules stay for its life)
  PhysicsWorld* world_ = nullptr;    // the one the vehicle is in
  Ref<Rigidbody> body_;
  Ref<VehicleInput> foundInput_;  // the VehicleInput on this object, while `input` is null
  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<BulletVehicle> vehicle_;
  std::vector<Ref<VehicleWheel>> wheels_;
  std::vector<VehicleWheel*> found_;  // scratch: the wheels found by the last search
  bool wheelsChanged_ = true;
  // The wheels' mounts on the chassis this step (their box, the largest radius), and what the
  // inertia floor was last checked with: those, and Bullet's inverse mass and inertia after it.
  Vec3 mountLo_{0, 0, 0}, mountHi_{0, 0, 0};
  float mountRadius_ = 0;
  Vec3 floorLo_{0, 0, 0}, floorHi_{0, 0, 0};
  float floorRadius_ = 0;
  float seenInvMass_ = -1;  // -1: not checked since the vehicle was built
  Vec3 seenInvInertia_{0, 0, 0};
  EngineState engine_;
  float steer_ = 0;  // degrees, as applied
  int builds_ = 0;
  unsigned reported_ = 0;  // one bit per field or problem already logged
};

}  // namespace ks

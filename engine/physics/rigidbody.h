// A rigid body on a scene object: the colliders on it and below it (down to the next
// Rigidbody) move as one Bullet body. Dynamic bodies are moved by the simulation and their
// object follows after each step; kinematic bodies follow their object (or MovePosition /
// MoveRotation) and push dynamic ones.
//
// Settings take effect at once when set through the setters, and at the next physics step when
// a field is written by name (scene reading, the harness).
//
//  - drag / angularDrag: each step the velocity is divided by (1 + drag × dt), so with a
//    constant force F on mass m the speed settles at F / (m × drag); 0 is no drag. (Bullet's own
//    damping, which cannot go past 1, is not used.)
//  - Moving a body's object by code (setting its transform) places the body there and keeps
//    its velocity; Teleport() also stops it.
//  - Bodies sleep after resting for two seconds (speeds below 0.1 m/s and 0.1 rad/s); forces,
//    velocity changes, moves and collisions wake them. A sleeping body keeps its contacts.
//  - A disabled Rigidbody component counts as none: its colliders end their contacts and join
//    again as static colliders.
//  - centerOfMass is where the body's mass sits, in the object's local space (default: the
//    object's origin); the inertia follows the colliders' overall bounds.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class btRigidBody;

namespace ks {

class Collider;
class PhysicsWorld;
struct PhysicsProxy;

enum class CollisionDetection { Discrete, Continuous };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags for Rigidbody::constraints (world axes).
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

template <> struct EnumNames<CollisionDetection> {
  static std::vector<std::string> Get() { return {"Discrete", "Continuous"}; }
};

class Rigidbody : public Component {
  KS_COMPONENT(Rigidbody, Component)

public:
  Rigidbody();
  ~Rigidbody() override;

  // ---- settings
  float mass() const { return mass_; }
  void SetMass(float kg);  // finite and > 0
  float drag() const { return drag_; }
  void SetDrag(float d);  // finite and >= 0
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  CollisionDetection collisionDetection() const { return detection_; }
  void SetCollisionDetection(CollisionDetection mode);
  int constraints() const { return constraints_; }
  void SetConstraints(int flags);
  bool freezeRotation() const {
    return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
  }
  void SetFreezeRotation(bool on);
  Vec3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const Vec3& local);

  // ---- motion (metres per second, radians per second, world space)
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);  // ignored for kinematic bodies
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;
  Vec3 worldCenterOfMass() const;

  // Force: newtons over the next step; Acceleration: m/s² over the next step, whatever the
  // mass; Impulse: N·s at once; VelocityChange: m/s at once. Kinematic bodies ignore forces.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Kinematic bodies: move there during the next step, pushing what is in the way (the
  // object follows after the step). A dynamic body is simply placed there.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  // Places the body and its object now and stops it (velocity and spin zero, forces dropped).
  void Teleport(const Vec3& position, const Quat& rotation);
  // Stops the body where its object now stands (the harness's teleport).
  void ResetVelocity();

  // ---- for engine code that drives Bullet itself (the vehicle kit)
  // Never null; the same Bullet body for the life of this component, in the world while the
  // component is live (see bullet_access.h for its frame).
  btRigidBody* body() const;
  PhysicsWorld* world() const { return world_; }
  bool inPhysicsWorld() const { return state_ == State::In; }
  // The colliders that make up this body now (solid ones first).
  std::vector<Collider*> colliders() const;

  void OnEnable() final;
  void OnDisable() final;

private:
  friend class PhysicsWorld;
  friend class ContactTracker;

  enum class State : unsigned char { Out, Queued, In };

  struct Settings {
    float mass, drag, angularDrag;
    bool useGravity, isKinematic;
    CollisionDetection detection;
    int constraints;
    Vec3 centerOfMass;
    bool operator==(const Settings&) const = default;
  };
  Settings settings() const {
    return {mass_, drag_, angularDrag_, useGravity_, isKinematic_, detection_, constraints_, centerOfMass_};
  }
  void EnsureBody() const;
  void Changed();
  // Brings the Bullet body in line with the fields; true when the body must be rebuilt (its
  // filter group or its compound's frame changed).
  bool ApplySettings();
  Vec3 ScaledCenterOfMass() const;

  // ---- reflected fields
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  CollisionDetection detection_ = CollisionDetection::Discrete;
  int constraints_ = 0;
  Vec3 centerOfMass_{0, 0, 0};

  // ---- kept by PhysicsWorld
  PhysicsWorld* world_ = nullptr;
  State state_ = State::Out;
  mutable std::unique_ptr<PhysicsProxy> solid_;  // the body itself
  std::unique_ptr<PhysicsProxy> trigger_;        // its trigger colliders, when it has any
  Settings applied_{};
  bool everApplied_ = false;
  Vec3 unitInertia_{1.0f / 6, 1.0f / 6, 1.0f / 6};  // per kilogram
  float ccdRadius_ = 0.1f;
  uint64_t seenVersion_ = 0;
  bool moveHint_ = false;  // its object or a collider's was listed as moved since last pushed
  // Its object's changesBelow and scale when its colliders' poses in its frame were worked out.
  uint64_t posesBelow_ = 0;
  Vec3 posesScale_{0, 0, 0};
  bool moveTo_ = false, turnTo_ = false;
  Vec3 movePosition_{0, 0, 0};
  Quat moveRotation_{1, 0, 0, 0};
  Vec3 preVelocity_{0, 0, 0};  // before the current step, for impact velocities
  Vec3 preAngular_{0, 0, 0};
  Vec3 preCenter_{0, 0, 0};
  bool warnedPose_ = false;
};

}  // namespace ks

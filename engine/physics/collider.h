// Colliders: collision volumes on scene objects. A collider belongs to the nearest enabled
// Rigidbody on its object or its parents and moves with it; several colliders of one body act
// as one Bullet compound, yet every contact names its own collider. A collider with no
// Rigidbody above it is static.
//
// A collider is in the physics world while its component is enabled and its object active in
// the hierarchy; it joins at the next physics step or query after it is enabled and leaves at
// once when it is disabled, deactivated or destroyed. Moved to another parent, it changes
// bodies (or turns static) at the next step.
//
// Contact rules (engine/physics/physics_world.h runs them):
//  - Enter in the step a pair first touches; Stay in every later fixed step while it touches
//    (not in the entering step); Exit in the first step it no longer touches.
//  - Exit also when either collider leaves the world while the pair touches: disabled,
//    deactivated or destroyed, or its Rigidbody goes. That exit is sent at once, from within
//    the call that removed it, to both sides, except to the side of an object being
//    destroyed. Changing isTrigger counts as leaving and joining again.
//  - A pair reports only when one side has a Rigidbody: solid pairs need a dynamic body on one
//    side, trigger pairs any body (dynamic or kinematic). Two static colliders, trigger or not,
//    never report; neither do two colliders of the same body.
//  - A pair is a trigger pair when either collider is a trigger: OnTriggerEnter/Stay/Exit,
//    otherwise OnCollisionEnter/Stay/Exit.
//  - Each event goes to every component on the collider's object and on its body's object when
//    that is another object, enabled or not, with the other collider. Within a step: every
//    exit first, then enters, then stays, each in a fixed order (when the colliders joined).
//  - Sleeping bodies keep their pairs: a body at rest stays in its zones and on its ground
//    (Stay every step) and does not enter them again when it wakes.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/layers.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/collision.h"

class btCollisionShape;
class btCollisionObject;

namespace ks {

class PhysicsWorld;
class Rigidbody;
struct PhysicsProxy;

// kAllLayers comes from engine/core/layers.h.

class Collider : public Component {
  KS_COMPONENT(Collider, Component)

public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // 0..31; ray casts filter on it (RayQuery::layerMask). Other values are refused.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  // The body this collider moves with; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // Taken into the Bullet world (it joins at the next step or query after being enabled).
  bool inPhysicsWorld() const { return state_ == State::In; }
  PhysicsWorld* world() const { return world_; }
  // The shape's centre in the object's local space.
  virtual Vec3 ShapeCenter() const = 0;

  void OnEnable() final;
  void OnDisable() final;

protected:
  // The Bullet shape at world scale `scale` (the object's lossy scale), centred at the shape's
  // origin; null when the collider cannot be built (it then stays out of contacts and rays).
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) = 0;
  // Triangle meshes only make sense for static geometry.
  virtual bool staticOnly() const { return false; }
  // Subclasses call this after changing a shape parameter.
  void ShapeChanged();
  // Leaves the world without callbacks; for destructors of shapes whose parts Bullet uses.
  void LeaveWorldNow();

private:
  friend class PhysicsWorld;
  friend class ContactTracker;
  friend class Rigidbody;

  enum class State : unsigned char { Out, Queued, In };

  bool isTrigger_ = false;
  int layer_ = 0;

  // ---- kept by PhysicsWorld
  PhysicsWorld* world_ = nullptr;
  State state_ = State::Out;
  uint64_t serial_ = 0;     // nonzero while queued or in the world; orders and keys contact pairs
  Ref<Rigidbody> attached_;
  std::unique_ptr<btCollisionShape> shape_;
  Vec3 builtScale_{1, 1, 1};
  std::unique_ptr<PhysicsProxy> proxy_;  // static colliders only
  std::size_t staticIndex_ = 0;          // place in the world's list of static colliders
  uint64_t seenVersion_ = 0;             // object's transform version when last taken in
  bool moveListed_ = false;              // static: in the world's list of moved ones
  Vec3 localPos_{0, 0, 0};               // pose in the body's frame (attached colliders)
  Quat localRot_{1, 0, 0, 0};
  bool refused_ = false;                 // logged once: could not be built or placed
  bool shapeDirty_ = false;              // rebuild the shape when the body is rebuilt
  bool warnedPose_ = false;
};

}  // namespace ks

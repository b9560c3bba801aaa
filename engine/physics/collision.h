// What a collision callback receives (Component::OnCollisionEnter/Stay/Exit), always from the
// receiving side's point of view: `collider` is the other collider, `thisCollider` the one on
// the receiving side (for a body with several child colliders, the child that touched).
#pragma once
#include <vector>

#include "engine/core/math.h"

namespace ks {

class Collider;
class Rigidbody;
class Object;

struct ContactPoint {
  Vec3 point{0, 0, 0};   // world position, midway between the two surfaces
  Vec3 normal{0, 1, 0};  // unit, pointing from the other collider towards this one
  float separation = 0;  // negative while the surfaces overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body; null when it is static
  Object* gameObject = nullptr;      // the other collider's own object (its root: gameObject->root())
  Collider* thisCollider = nullptr;  // the receiving side's collider
  // The other side's velocity relative to this side at the first contact, taken before the
  // physics step resolved the contact (so an impact reads as the impact speed; a falling box
  // landing on the ground reads upwards). On exit: the difference of the bodies' velocities.
  Vec3 relativeVelocity{0, 0, 0};
  // Sum of the impulses the solver applied this step, along the contact normals (N·s).
  Vec3 impulse{0, 0, 0};
  std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace ks

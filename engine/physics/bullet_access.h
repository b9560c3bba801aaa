// The Bullet side of engine/physics, for engine code that drives Bullet itself (the vehicle
// kit on btRaycastVehicle): conversions between our math types and Bullet's, the link from a
// Bullet collision object back to its collider and body, and the closest-hit ray that a
// vehicle's wheels use. Game code never includes this header.
//
// Frames: a Rigidbody's btRigidBody sits at the body object's world position plus its
// centerOfMass offset (scaled and rotated like a point of the object), with the object's world
// rotation. Child colliders are children of one btCompoundShape in that frame.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace ks {

class Collider;
class PhysicsWorld;
class Rigidbody;

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 ToVec3(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

// What a Bullet-level ray found.
struct BulletRayHit {
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};  // unit length, facing the ray's origin
  btScalar fraction = 1;      // of the way from `from` to `to`
  const btCollisionObject* object = nullptr;
  Collider* collider = nullptr;    // null for Bullet objects that are not ours
  Rigidbody* rigidbody = nullptr;  // null for static colliders
};

// The body a Bullet collision object belongs to (its solid or trigger part); null for static
// colliders and foreign objects.
Rigidbody* RigidbodyOf(const btCollisionObject* object);
// The collider behind a Bullet collision object; `childIndex` picks the child of a body's
// compound (a manifold point's m_index0/m_index1, a ray's m_localShapeInfo->m_triangleIndex).
Collider* ColliderOf(const btCollisionObject* object, int childIndex);

// A wheel ray caster for btRaycastVehicle that skips triggers and the vehicle's own body
// (Bullet's default one stops at the closest hit, so a bus inside a stop zone would find no
// ground). Bullet calls it during its step; it only reads the world.
class VehicleRayCaster final : public btVehicleRaycaster {
public:
  VehicleRayCaster(const PhysicsWorld& world, const btRigidBody* chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
  const PhysicsWorld& world_;
  const btRigidBody* chassis_;
};

}  // namespace ks

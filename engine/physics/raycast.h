// Ray casts against the physics world: the closest collider along a ray. Triggers are skipped
// unless asked for; a ray that starts inside a convex collider does not hit that collider;
// triangle meshes are hit from both sides. Reachable from any component through
// Physics::Raycast(engine(), ...).
#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace ks {

class Engine;
class Object;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body; null when static
  Object* object = nullptr;        // the collider's own object
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // unit, facing the ray's origin
  float distance = 0;    // from the origin, metres
  const std::string& tag() const;  // of `object`; "" without a hit
};

// Rays longer than this are cut to it (Bullet needs two finite end points).
inline constexpr float kMaxRayDistance = 100000.0f;

struct RayQuery {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, -1, 0};  // any length but zero
  float maxDistance = std::numeric_limits<float>::infinity();
  bool hitTriggers = false;
  uint32_t layerMask = kAllLayers;    // bit N: colliders on layer N can be hit
  const Rigidbody* ignore = nullptr;  // this body's colliders are never hit
};

namespace Physics {
// The world's Raycast, for code that holds only the engine; false without a physics world.
bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
             bool hitTriggers = false);
bool Raycast(Engine& engine, const RayQuery& query, RaycastHit* hit);
}  // namespace Physics

}  // namespace ks

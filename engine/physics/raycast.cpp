/*
 * Turns ray queries into Bullet ray tests and maps what they strike back to engine colliders. Game
 * queries are checked, bring the world up to date, then run through a filtering callback that
 * Bullet calls first per candidate object and again per hit. The vehicle path uses the same
 * callback but skips the update, because it may run in the middle of a step. Both paths rely on
 * the proxy behind each collision object to tell bodies, triggers and compound children apart.
 */
#include "engine/physics/raycast.h"

#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/proxy.h"

namespace ks {

namespace {

// Closest hit, skipping triggers (unless asked), colliders off the layer mask and one body.
struct FilteredRay final : btCollisionWorld::ClosestRayResultCallback {
  FilteredRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    // Bullet's default ray against a convex shape is approximate (decimetres off on a long
    // box); the GJK cast is exact enough for wheels and landing checks.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool hitTriggers = false;
  uint32_t layerMask = kAllLayers;
  // Matches one Bullet object by address, so it also works for an object without a proxy;
  // ignoreBody matches both the solid and the trigger part of a Rigidbody.
  const btCollisionObject* ignoreObject = nullptr;
  const Rigidbody* ignoreBody = nullptr;
  Collider* collider = nullptr;

  // Runs before the exact shape test, so whole objects are dropped cheaply. Layers have to wait
  // for addSingleResult: a compound's children may sit on different layers, and the child is not
  // known yet.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignoreObject) return false;
    const PhysicsProxy* p = ProxyOf(o);
    if (!p) return hitTriggers || o->hasContactResponse();  // someone else's object
    if (ignoreBody && p->body == ignoreBody) return false;
    // Testing the whole object is enough, since a body keeps its triggers in a compound of their
    // own and a static proxy holds a single collider.
    if (!hitTriggers && (p->kind == ProxyKind::BodyTrigger || (p->kind == ProxyKind::Static && p->single->isTrigger())))
      return false;
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = nullptr;
    if (const PhysicsProxy* p = ProxyOf(r.m_collisionObject)) {
      // A compound's child index arrives as the "triangle" of the shape info.
      c = p->ColliderAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      // Returning the current fraction unchanged leaves the search range as it was, so a collider
      // behind the skipped one can still win. With a masked-out collider at 0.2 and an accepted
      // one at 0.6, the result is 0.6. Layer 3 tests mask value 8.
      if (!c || !(layerMask & (1u << unsigned(c->layer())))) return m_closestHitFraction;  // not this one
    }
    const btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    // Stays null for an object that is not ours, which still counts as a hit.
    collider = c;
    return f;
  }
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Returns a reference, so the case without an object needs a string that outlives the call.
const std::string& RaycastHit::tag() const {
  static const std::string kNone;
  return object ? object->tag() : kNone;
}

// Null for a null object, for one without our mark and for a static collider.
Rigidbody* RigidbodyOf(const btCollisionObject* object) {
  const PhysicsProxy* p = ProxyOf(object);
  return p ? p->body : nullptr;
}

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  const PhysicsProxy* p = ProxyOf(object);
  return p ? p->ColliderAt(childIndex) : nullptr;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           bool hitTriggers) {
  RayQuery q;
  q.origin = origin;
  q.direction = direction;
  q.maxDistance = maxDistance;
  q.hitTriggers = hitTriggers;
  return Raycast(q, hit);
}

bool PhysicsWorld::Raycast(const RayQuery& query, RaycastHit* hit) {
  const float len2 = glm::dot(query.direction, query.direction);
  // The comparisons are negated so that NaN fails them too. An infinite maxDistance passes and is
  // cut below. The squared limit 1e-12 means a direction shorter than about 1e-6 counts as zero.
  if (!Finite(query.origin) || !Finite(query.direction) || !(len2 > 1e-12f) || !(query.maxDistance > 0)) {
    if (!warnedBadRay_)
      Log::Warning("Raycast: a ray needs a finite origin, a finite non-zero direction and a distance above 0; "
                   "such rays hit nothing (logged once)");
    warnedBadRay_ = true;
    return false;
  }
  // Syncing and refreshing bounds both change the Bullet world, which must not happen during a
  // step; a ray cast then sees the world as it stands.
  if (!stepping_) {
    SyncTransforms();
    if (aabbStale_) {
      world_->updateAabbs();  // bodies moved in the last step; Bullet refreshes bounds only before the next
      aabbStale_ = false;
    }
  }
  const float distance = std::min(query.maxDistance, kMaxRayDistance);
  const Vec3 dir = query.direction / std::sqrt(len2);
  const btVector3 from = ToBt(query.origin);
  const btVector3 to = ToBt(query.origin + dir * distance);
  FilteredRay ray(from, to);
  ray.hitTriggers = query.hitTriggers;
  ray.layerMask = query.layerMask;
  ray.ignoreBody = query.ignore;
  world_->rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  if (hit) {
    hit->collider = ray.collider;
    hit->rigidbody = ray.collider ? ray.collider->attachedRigidbody() : RigidbodyOf(ray.m_collisionObject);
    hit->object = ray.collider ? ray.collider->gameObject() : nullptr;
    hit->point = ToVec3(ray.m_hitPointWorld);
    const Vec3 n = ToVec3(ray.m_hitNormalWorld);
    // A zero normal cannot be normalized, so the reversed ray direction stands in and the result
    // stays a unit vector.
    hit->normal = glm::dot(n, n) > 0 ? glm::normalize(n) : -dir;
    // The fraction is relative to the cut length, not to query.maxDistance: 0.2 of a 50 m ray
    // gives 10 m.
    hit->distance = float(ray.m_closestHitFraction) * distance;
  }
  return true;
}

bool PhysicsWorld::ClosestNonTriggerRay(const btVector3& from, const btVector3& to, const btRigidBody* ignoreBody,
                                        BulletRayHit* hit) const {
  FilteredRay ray(from, to);
  ray.ignoreObject = ignoreBody;
  // Widens the exclusion from the one Bullet object to everything that belongs to its Rigidbody.
  if (const PhysicsProxy* p = ProxyOf(ignoreBody)) ray.ignoreBody = p->body;
  world_->rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  if (hit) {
    hit->point = ray.m_hitPointWorld;
    hit->normal = ray.m_hitNormalWorld.length2() > 0 ? ray.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    hit->fraction = ray.m_closestHitFraction;
    hit->object = ray.m_collisionObject;
    hit->collider = ray.collider;
    hit->rigidbody = RigidbodyOf(ray.m_collisionObject);
  }
  return true;
}

void* VehicleRayCaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  BulletRayHit hit;
  if (!world_.ClosestNonTriggerRay(from, to, chassis_, &hit)) return nullptr;
  result.m_hitPointInWorld = hit.point;
  result.m_hitNormalInWorld = hit.normal;
  result.m_distFraction = hit.fraction;
  // The vehicle only tests this for null; it grounds the wheel on Bullet's fixed body.
  return const_cast<btCollisionObject*>(hit.object);
}

namespace Physics {

bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
             bool hitTriggers) {
  PhysicsWorld* w = engine.module<PhysicsWorld>();
  return w && w->Raycast(origin, direction, maxDistance, hit, hitTriggers);
}

bool Raycast(Engine& engine, const RayQuery& query, RaycastHit* hit) {
  PhysicsWorld* w = engine.module<PhysicsWorld>();
  return w && w->Raycast(query, hit);
}

}  // namespace Physics

}  // namespace ks

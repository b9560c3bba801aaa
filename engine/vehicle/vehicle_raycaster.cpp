#include "engine/vehicle/vehicle_raycaster.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/collider.h"

namespace ks {

namespace {

// The closest solid surface along one ray. The broadphase hands over every object whose
// bounds the ray crosses; each is tested exactly: boxes (grounds, roads, buildings) by slabs,
// compounds child by child, anything else by Bullet's single-object test with its GJK cast.
struct GroundRay final : btBroadphaseRayCallback {
  GroundRay(const btVector3& from, const btVector3& to) : from_(from), to_(to) {
    const btVector3 d = to - from;
    const btVector3 dir = d.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(d);
  }

  const btCollisionObject* chassis = nullptr;
  const Rigidbody* chassisBody = nullptr;
  const Object* vehicle = nullptr;

  long ownSkipped = 0;
  const btCollisionObject* hitObject = nullptr;
  btScalar fraction = 1;
  btVector3 normal{0, 1, 0};

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Triggers (static zones and bodies' trigger parts) are the objects without a response.
    if (!o || o == chassis || !o->hasContactResponse()) return true;
    if (chassisBody && RigidbodyOf(o) == chassisBody) return true;
    Shape(o, o->getCollisionShape(), o->getWorldTransform(), -1);
    return true;
  }

private:
  bool Own(const btCollisionObject* o, int child) {
    const Collider* c = ColliderOf(o, child);
    const Object* owner = c ? c->gameObject() : nullptr;
    if (vehicle && owner && owner->IsChildOf(vehicle)) {
      ++ownSkipped;
      return true;
    }
    return false;
  }

  void Take(const btCollisionObject* o, btScalar f, const btVector3& n) {
    if (!(f < fraction)) return;
    fraction = f;
    normal = n;
    hitObject = o;
  }

  void Shape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& xf, int child) {
    if (!shape) return;
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        Shape(o, compound->getChildShape(i), xf * compound->getChildTransform(i), i);
      return;
    }
    if (Own(o, child)) return;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(o, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), xf);
      return;
    }
    btCollisionWorld::ClosestRayResultCallback single(from_, to_);
    single.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    single.m_closestHitFraction = fraction;
    const btTransform a(btQuaternion::getIdentity(), from_), b(btQuaternion::getIdentity(), to_);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), shape, xf, single);
    if (single.hasHit()) Take(o, single.m_closestHitFraction, single.m_hitNormalWorld);
  }

  // Slabs in the box's frame. A ray that starts inside the box does not hit it, as the
  // physics module's rays.
  void Box(const btCollisionObject* o, const btVector3& half, const btTransform& xf) {
    const btTransform inv = xf.inverse();
    const btVector3 a = inv(from_), d = inv(to_) - a;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < btScalar(1e-12)) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
        continue;
      }
      btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > enter) {
        enter = t1;
        axis = i;
      }
      leave = std::min(leave, t2);
      if (enter > leave) return;
    }
    if (axis < 0) return;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    Take(o, enter, xf.getBasis() * n);
  }

  btVector3 from_, to_;
};

// The leaves of Bullet's broadphase trees that meet a box, with the bounds the trees keep for
// them (a moving body's are wider than its own box).
struct LeafGatherer final : btBroadphaseAabbCallback {
  explicit LeafGatherer(std::vector<VehicleRaycaster::Leaf>& out) : out_(out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    out_.push_back({leaf->volume.Mins(), leaf->volume.Maxs(), const_cast<btBroadphaseProxy*>(proxy)});
    return true;
  }
  std::vector<VehicleRaycaster::Leaf>& out_;
};

// Room around the rays for the box gathered: a ray a little off (rounding) still falls inside.
constexpr btScalar kGatherMargin = btScalar(0.1);
constexpr btScalar kInsideMargin = btScalar(0.05);

bool Inside(const btVector3& p, const btVector3& lo, const btVector3& hi) {
  for (int i = 0; i < 3; ++i)
    if (p[i] - kInsideMargin < lo[i] || p[i] + kInsideMargin > hi[i]) return false;
  return true;
}

}  // namespace

VehicleRaycaster::VehicleRaycaster(btCollisionWorld& world, const btRigidBody* chassis, Object* vehicle)
    : world_(world), chassis_(chassis), vehicle_(vehicle),
      tree_(dynamic_cast<btDbvtBroadphase*>(world.getBroadphase())) {}

void VehicleRaycaster::Gather(const btVector3& lo, const btVector3& hi) {
  gathered_ = false;
  if (!tree_) return;
  const btVector3 margin(kGatherMargin, kGatherMargin, kGatherMargin);
  nearLo_ = lo - margin;
  nearHi_ = hi + margin;
  near_.clear();
  LeafGatherer gather(near_);
  // The dynamic tree, then the fixed one, each walked as its ray walk goes.
  tree_->aabbTest(nearLo_, nearHi_, gather);
  gathered_ = true;
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  if (!((to - from).length2() > 0)) return nullptr;
  GroundRay ray(from, to);
  ray.chassis = chassis_;
  ray.chassisBody = RigidbodyOf(chassis_);
  ray.vehicle = vehicle_.get();
  if (gathered_ && Inside(from, nearLo_, nearHi_) && Inside(to, nearLo_, nearHi_)) {
    // The broadphase's ray walk hands over each leaf whose bounds pass this test.
    for (const Leaf& leaf : near_) {
      const btVector3 bounds[2] = {leaf.lo, leaf.hi};
      btScalar tmin = 1;
      if (btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0, ray.m_lambda_max))
        ray.process(leaf.proxy);
    }
    ++gatheredRays_;
  } else {
    world_.getBroadphase()->rayTest(from, to, ray);
  }
  ownSkipped_ += ray.ownSkipped;
  if (!ray.hitObject) return nullptr;
  result.m_hitPointInWorld = from.lerp(to, ray.fraction);
  result.m_hitNormalInWorld = ray.normal.length2() > 0 ? ray.normal.normalized() : (from - to).normalized();
  result.m_distFraction = ray.fraction;
  return const_cast<btCollisionObject*>(ray.hitObject);
}

}  // namespace ks

// Internal to engine/physics: one Bullet collision object and what it stands for. Every
// btCollisionObject we create carries a PhysicsProxy as its user pointer, so a manifold point
// or a ray hit leads back to the collider (and the child of a body's compound) it touched.
//
// Collision filter groups decide which pairs Bullet even considers (see MaskFor): solid pairs
// need a dynamic body on one side; trigger pairs need a body (dynamic or kinematic) on one
// side; two static colliders never pair, whatever they are.
#pragma once
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace ks {

class Collider;
class Object;
class Rigidbody;

// The nearest enabled Rigidbody on `from` or its parents (what a collider there moves with).
Rigidbody* NearestLiveBody(const Object& from);

enum class ProxyKind : unsigned char {
  Static,       // one collider without a body; its shape directly
  BodySolid,    // a body's solid colliders as one compound (the body itself)
  BodyTrigger,  // a body's trigger colliders as one compound that follows the body
};

namespace filter {
inline constexpr int kDynamic = 1;  // also Bullet's default query group, so stock queries see every proxy
inline constexpr int kKinematic = 2;
inline constexpr int kStatic = 4;
inline constexpr int kBodyTrigger = 8;
inline constexpr int kStaticTrigger = 16;
inline constexpr int kAll = 31;

constexpr int MaskFor(int group) {
  switch (group) {
    case kDynamic: return kAll;
    case kKinematic: return kDynamic | kBodyTrigger | kStaticTrigger;
    case kStatic: return kDynamic | kBodyTrigger;
    case kBodyTrigger: return kAll;
    case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger;
    default: return 0;
  }
}
}  // namespace filter

struct PhysicsProxy {
  explicit PhysicsProxy(ProxyKind k) : kind(k) {}
  ProxyKind kind;
  Collider* single = nullptr;       // Static
  Rigidbody* body = nullptr;        // BodySolid, BodyTrigger
  std::vector<Collider*> children;  // compound child i (body kinds)
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> object;
  bool inWorld = false;
  int group = 0;

  Collider* ColliderAt(int index) const {
    if (kind == ProxyKind::Static) return single;
    if (index < 0 || index >= int(children.size())) return nullptr;
    return children[std::size_t(index)];
  }
};

// Marks our collision objects (user index 2), so objects that other code adds to the Bullet
// world with user pointers of its own are never taken for proxies.
inline constexpr int kProxyMark = 0x6b730001;

inline PhysicsProxy* ProxyOf(const btCollisionObject* o) {
  if (!o || o->getUserIndex2() != kProxyMark) return nullptr;
  return static_cast<PhysicsProxy*>(o->getUserPointer());
}

}  // namespace ks

// engine/physics: rigid bodies, colliders, triggers, collision events and ray casts on
// Bullet 3 (one btDiscreteDynamicsWorld per engine).
//
// Depends on engine/core and Bullet only. It never calls game code from inside Bullet (events
// are buffered and delivered after the step), never changes the Bullet world during a step,
// and after every callback checks again that both sides of a contact still exist.
//
// Add it once: engine.AddModule(std::make_unique<PhysicsWorld>(engine)) (what is already in the
// scene joins at the first step). Each fixed step, after
// the components' fixed updates, it
//   1. takes in colliders and bodies enabled since the last step, and setting changes;
//   2. pushes what code moved (kinematic bodies, objects whose transform was set, static
//      colliders that moved) into Bullet; it learns what moved from a TransformWatch on the
//      objects of its bodies and static colliders, so what rests costs next to nothing here;
//   3. runs one Bullet step: stepSimulation(fixed, 1, fixed), gravity −9.81 m/s² along y;
//   4. writes dynamic bodies' poses back to their objects and applies drag;
//   5. works out contacts and delivers the events (rules in collider.h).
// Bounds are only recomputed for what moves (Bullet's per-step update of every static
// body's bounds is switched off).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/transform_watch.h"
#include "engine/physics/collider.h"
#include "engine/physics/colliders.h"
#include "engine/physics/contacts.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"

class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btOverlapFilterCallback;
class btVector3;
class btRigidBody;

namespace ks {

struct BulletRayHit;

// Makes every physics component class known by name (scene reading looks classes up).
void RegisterPhysicsClasses();

class PhysicsWorld final : public EngineModule {
public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnFixedStep(Engine& engine) override;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);  // finite

  // The closest collider along the ray (see raycast.h). False, with `hit` untouched, when
  // nothing is hit or the ray is not valid (a non-finite value, a zero direction, a distance
  // that is not above 0).
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
               bool hitTriggers = false);
  bool Raycast(const RayQuery& query, RaycastHit* hit);

  // ---- for engine code that drives Bullet itself (the vehicle kit)
  btDiscreteDynamicsWorld* bullet() const { return world_.get(); }
  // The closest hit from `from` to `to` that is neither a trigger nor part of `ignoreBody`
  // (nor of that body's trigger part). Safe to call during a Bullet step (a vehicle's ray
  // caster): it reads the Bullet world as it is and changes nothing.
  bool ClosestNonTriggerRay(const btVector3& from, const btVector3& to, const btRigidBody* ignoreBody,
                            BulletRayHit* hit) const;

  // ---- state, for tests, benchmarks and the harness
  uint64_t stepCount() const { return steps_; }
  std::size_t contactPairCount() const { return contacts_.pairCount(); }
  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t staticColliderCount() const { return statics_.size(); }
  // Takes in what was enabled or moved since the last step; steps and queries do it anyway.
  void SyncTransforms();

private:
  friend class Collider;
  friend class Rigidbody;

  // ---- called by colliders and bodies
  void Enqueue(Collider* c);
  void Remove(Collider* c);
  void ShapeChanged(Collider* c);
  void Enqueue(Rigidbody* rb);
  void Remove(Rigidbody* rb);
  void SettingsChanged(Rigidbody* rb);
  void Teleported(Rigidbody* rb, bool stop);
  void Forget(Collider* c);  // a collider or body dropped without callbacks
  void Forget(Rigidbody* rb);

  void FlushPending();
  void TakeMoved();
  void PushMovedStatics();
  void AddBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  bool BuildShape(Collider* c, const Vec3& scale);
  void AddStaticProxy(Collider* c);
  void RemoveStaticProxy(Collider* c);
  void DetachFromBody(Collider* c);
  void RebuildBody(Rigidbody* rb);
  void RemoveBodyProxies(Rigidbody* rb);
  void PushBody(Rigidbody* rb);
  void PlaceBodyFromObject(Rigidbody* rb, bool stop);
  bool UpdateChildPoses(Rigidbody* rb);
  void NotePoses(Rigidbody* rb);
  void RecordVersions(Rigidbody* rb);
  void PushStatic(Collider* c);
  void PullBodies(float dt);
  void WakePartners(const Collider* c);
  Rigidbody* LiveBodyAbove(const Collider* c) const;
  void AddToWorld(PhysicsProxy& p, int group);
  void RemoveFromWorld(PhysicsProxy& p);

  Engine& engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  ContactTracker contacts_;
  Vec3 gravity_{0, -9.81f, 0};

  std::vector<Rigidbody*> bodies_;  // in the world, in the order they joined
  std::vector<Collider*> statics_;  // static colliders in the world
  std::vector<Rigidbody*> pendingBodies_;
  std::vector<Collider*> pendingColliders_;
  std::vector<Rigidbody*> dirtyBodies_;  // collider set changed while flushing
  // The objects of bodies and of static colliders in the world (a body's colliders show in
  // its object's changesBelow).
  TransformWatch watch_;
  std::vector<Object*> taken_;           // scratch for watch_.Take
  std::vector<Collider*> movedStatics_;  // listed as moved, not pushed yet (moveListed_ set)
  std::vector<Collider*> pushing_;       // the ones being pushed now; removed ones read null
  uint64_t nextSerial_ = 0;
  uint64_t steps_ = 0;
  bool stepping_ = false;
  bool aabbStale_ = false;  // bodies moved since Bullet last computed their bounds
  bool warnedBadRay_ = false;
};

}  // namespace ks

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/proxy.h"

namespace ks {

void RegisterPhysicsClasses() {
  Collider::StaticClass();
  BoxCollider::StaticClass();
  SphereCollider::StaticClass();
  CapsuleCollider::StaticClass();
  MeshCollider::StaticClass();
  Rigidbody::StaticClass();
}

namespace {

// Bullet's group/mask test, plus: the two parts of one body never pair.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const PhysicsProxy* x0 = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsProxy* x1 = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return !(x0 && x1 && x0->body && x0->body == x1->body);
  }
};

// Sweeps a body's continuous-detection sphere along its motion, like Bullet's own sweep: only
// against what the body would collide with and respond to, skipping what it already touches
// and what it moves away from.
struct CcdSweep final : btCollisionWorld::ClosestConvexResultCallback {
  CcdSweep(btCollisionObject* me, const btVector3& from, const btVector3& to, btOverlappingPairCache* pairs,
           btDispatcher* dispatcher)
      : ClosestConvexResultCallback(from, to), me_(me), pairs_(pairs), dispatcher_(dispatcher) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == me_) return false;
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    if (!pairs_->needsBroadphaseCollision(proxy, me_->getBroadphaseHandle())) return false;
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!dispatcher_->needsCollision(me_, other) || !dispatcher_->needsResponse(me_, other)) return false;
    if (btBroadphasePair* pair = pairs_->findPair(me_->getBroadphaseHandle(), proxy))
      if (pair->m_algorithm) {
        btManifoldArray manifolds;
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
          if (manifolds[i]->getNumContacts() > 0) return false;  // touching already: the solver has it
      }
    return true;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitCollisionObject == me_ || !r.m_hitCollisionObject->hasContactResponse()) return 1;
    if (r.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= -allowedPenetration) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  btScalar allowedPenetration = 0;

private:
  btCollisionObject* me_;
  btOverlappingPairCache* pairs_;
  btDispatcher* dispatcher_;
};

// Bullet clamps fast motion (continuous detection) only for bodies of one convex shape; ours
// are compounds, so they get the same clamp here.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
  void integrateTransforms(btScalar timeStep) override {
    clamped_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isActive() || body->isStaticOrKinematicObject() || body->getCollisionShape()->isConvex()) continue;
      const btScalar threshold = body->getCcdSquareMotionThreshold();
      if (threshold <= 0 || !getDispatchInfo().m_useContinuous) continue;
      btTransform predicted;
      body->predictIntegratedTransform(timeStep, predicted);
      const btVector3& from = body->getWorldTransform().getOrigin();
      if ((predicted.getOrigin() - from).length2() <= threshold) continue;
      CcdSweep sweep(body, from, predicted.getOrigin(), getBroadphase()->getOverlappingPairCache(), getDispatcher());
      sweep.allowedPenetration = getDispatchInfo().m_allowedCcdPenetration;
      sweep.m_collisionFilterGroup = body->getBroadphaseProxy()->m_collisionFilterGroup;
      sweep.m_collisionFilterMask = body->getBroadphaseProxy()->m_collisionFilterMask;
      btSphereShape sphere(body->getCcdSweptSphereRadius());
      btTransform to = predicted;
      to.setBasis(body->getWorldTransform().getBasis());
      convexSweepTest(&sphere, body->getWorldTransform(), to, sweep);
      if (sweep.hasHit() && sweep.m_closestHitFraction < 1) {
        btTransform clamped;
        body->predictIntegratedTransform(timeStep * sweep.m_closestHitFraction, clamped);
        clamped_.push_back({body, clamped});
      }
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (auto& [body, t] : clamped_) body->proceedToTransform(t);
  }

private:
  struct Clamp {
    btRigidBody* body;
    btTransform to;
  };
  std::vector<Clamp> clamped_;
};

struct Pose {
  Vec3 p{0, 0, 0};
  Quat q{1, 0, 0, 0};
  Vec3 s{1, 1, 1};
};

Pose WorldPose(const Object& o) { return {o.position(), o.rotation(), o.lossyScale()}; }

// The pose of `o` in the frame of `ancestor` (its position and rotation; its scale applies),
// from local values only, so it comes out the same every time nothing moved in between.
Pose PoseUnder(const Object& o, const Object& ancestor) {
  Pose r;
  for (const Object* x = &o; x && x != &ancestor; x = x->parent()) {
    r.p = x->localPosition() + x->localRotation() * (x->localScale() * r.p);
    r.q = x->localRotation() * r.q;
    r.s = x->localScale() * r.s;
  }
  const Vec3 as = ancestor.lossyScale();
  r.p *= as;
  r.s *= as;
  return r;
}

btTransform MakeTransform(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// A static collider's shape in the world.
btTransform StaticShapeTransform(const Collider& c, const Pose& w) {
  return MakeTransform(w.p + w.q * (w.s * c.ShapeCenter()), w.q);
}

// A body's Bullet frame: its object's pose moved to the centre of mass.
btTransform BodyFrame(const Rigidbody& rb) { return MakeTransform(rb.worldCenterOfMass(), rb.object().rotation()); }

// A child collider's pose in its body's frame, and the scale its shape is built at.
Pose ChildPose(const Collider& c, const Rigidbody& rb) {
  Pose u = PoseUnder(c.object(), rb.object());
  u.p = u.p + u.q * (u.s * c.ShapeCenter()) - rb.object().lossyScale() * rb.centerOfMass();
  return u;
}

bool FinitePose(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  const btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// A pose that is not finite would wreck Bullet's broadphase; it is refused where it enters.
bool CheckPose(const btTransform& t, const Object& o, bool& warned) {
  if (FinitePose(t)) return true;
  if (!warned)
    Log::Error("physics: ", o.Path(), " has a position or rotation that is not finite; Bullet keeps its last pose");
  warned = true;
  return false;
}

bool SameScale(const Vec3& a, const Vec3& b) {
  const Vec3 d = glm::abs(a - b);
  return d.x <= 1e-6f * std::max(1.0f, std::abs(a.x)) && d.y <= 1e-6f * std::max(1.0f, std::abs(a.y)) &&
         d.z <= 1e-6f * std::max(1.0f, std::abs(a.z));
}

template <class T> void EraseValue(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), contacts_(engine) {
  RegisterPhysicsClasses();
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  // Stretch a moving proxy's bounds ahead of it by a quarter of its size, so a car or the bus
  // re-sorts the broadphase tree every few steps rather than every step (halves the city step).
  broadphase->setVelocityPrediction(0.5f);
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Static bodies' bounds are not recomputed every step; whatever moves updates its own.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>();
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Bodies and colliders already enabled (the module added after a scene) join at the first step.
  for (Object* root : engine.roots()) {
    for (Rigidbody* rb : root->GetComponentsInChildren<Rigidbody>())
      if (rb->isActiveAndEnabled()) Enqueue(rb);
    for (Collider* c : root->GetComponentsInChildren<Collider>())
      if (c->isActiveAndEnabled()) Enqueue(c);
  }
}

PhysicsWorld::~PhysicsWorld() {
  // The engine destroys its objects before its modules, so normally nothing is left; whatever
  // is, is let go without callbacks.
  for (Collider* c : pendingColliders_) {
    c->state_ = Collider::State::Out;
    c->serial_ = 0;
    c->world_ = nullptr;
  }
  for (Rigidbody* rb : pendingBodies_) {
    rb->state_ = Rigidbody::State::Out;
    rb->world_ = nullptr;
  }
  pendingColliders_.clear();
  pendingBodies_.clear();
  while (!statics_.empty()) Forget(statics_.back());
  while (!bodies_.empty()) Forget(bodies_.back());
}

void PhysicsWorld::SetGravity(const Vec3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::Error("PhysicsWorld.SetGravity: a gravity that is not finite is refused");
    return;
  }
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (Rigidbody* rb : bodies_)
    if (rb->useGravity_) {
      rb->body()->setGravity(ToBt(g));
      rb->body()->activate(true);
    }
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep(Engine& engine) {
  const float dt = engine.time().fixedDeltaTime();
  SyncTransforms();
  for (Rigidbody* rb : bodies_) {
    const btRigidBody* b = rb->solid_->object.get();
    rb->preVelocity_ = ToVec3(b->getLinearVelocity());
    rb->preAngular_ = ToVec3(b->getAngularVelocity());
    rb->preCenter_ = ToVec3(b->getCenterOfMassPosition());
  }
  stepping_ = true;
  world_->stepSimulation(dt, 1, dt);
  stepping_ = false;
  ++steps_;
  aabbStale_ = true;
  PullBodies(dt);
  contacts_.Step(*dispatcher_);
}

void PhysicsWorld::SyncTransforms() {
  if (stepping_) return;
  FlushPending();
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    // Callbacks run by an earlier body's changes may have moved this one.
    if (!watch_.empty()) TakeMoved();
    PushBody(bodies_[i]);
  }
  PushMovedStatics();
  FlushPending();  // colliders that changed hands above join now, not a step late
}

// Turns the watch's list of moved objects into hints on the bodies and static colliders on
// them. A hint only says the versions may differ from what was taken in; the push compares.
void PhysicsWorld::TakeMoved() {
  watch_.Take(taken_);
  for (Object* o : taken_)
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* k = o->componentAt(i);
      const ClassInfo& cls = k->GetClass();
      if (cls.IsA(Collider::StaticClass())) {
        auto* c = static_cast<Collider*>(k);
        if (c->world_ == this && c->state_ == Collider::State::In && c->proxy_ && !c->moveListed_) {
          c->moveListed_ = true;
          movedStatics_.push_back(c);
        }
      } else if (cls.IsA(Rigidbody::StaticClass())) {
        auto* rb = static_cast<Rigidbody*>(k);
        if (rb->world_ == this && rb->state_ == Rigidbody::State::In) rb->moveHint_ = true;
      }
    }
  taken_.clear();
}

// In the order of the list of static colliders, as a walk over all of them would go; statics
// that callbacks move meanwhile are taken in the same call.
void PhysicsWorld::PushMovedStatics() {
  for (int round = 0; round < 8; ++round) {
    if (!watch_.empty()) TakeMoved();
    if (movedStatics_.empty()) return;
    pushing_.swap(movedStatics_);
    std::sort(pushing_.begin(), pushing_.end(),
              [](const Collider* a, const Collider* b) { return a->staticIndex_ < b->staticIndex_; });
    for (std::size_t i = 0; i < pushing_.size(); ++i) {
      Collider* c = pushing_[i];
      if (!c) continue;  // left the world meanwhile
      c->moveListed_ = false;
      pushing_[i] = nullptr;
      if (c->object().transformVersion() != c->seenVersion_) PushStatic(c);
    }
    pushing_.clear();
  }
}

void PhysicsWorld::PushBody(Rigidbody* rb) {
  if (rb->settings() != rb->applied_ && rb->ApplySettings()) RebuildBody(rb);
  const Object& o = rb->object();
  // Its colliders' objects are not watched: a change of one shows as a change below the body.
  const bool below = o.changesBelow() != rb->posesBelow_;
  // Unless its object was listed as moved or something below it changed, its versions are the
  // ones taken in.
  if (!rb->moveHint_ && !below && !rb->moveTo_ && !rb->turnTo_) return;
  rb->moveHint_ = false;
  if (!rb->isKinematic_ && (rb->moveTo_ || rb->turnTo_)) {
    // A dynamic body told to move is simply placed there.
    rb->object().SetPositionAndRotation(rb->moveTo_ ? rb->movePosition_ : o.position(),
                                        rb->turnTo_ ? rb->moveRotation_ : o.rotation());
    rb->moveTo_ = rb->turnTo_ = false;
  }
  bool childMoved = false;
  if (o.transformVersion() != rb->seenVersion_) {
    PlaceBodyFromObject(rb, false);
    childMoved = true;  // the whole subtree's versions moved on; check the children's poses
  } else {
    for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()})
      if (p)
        for (Collider* c : p->children)
          if (c->object().transformVersion() != c->seenVersion_) childMoved = true;
  }
  // The colliders' poses in the body's frame come from the local values below its object and
  // its scale; a body that only moved as a whole keeps them, and so does one below which only
  // what carries no collider changed.
  if (!childMoved) {
    NotePoses(rb);
  } else if (!below && o.lossyScale() == rb->posesScale_) {
    RecordVersions(rb);
    childMoved = false;
  }
  if (childMoved && !UpdateChildPoses(rb)) RecordVersions(rb);
  if (rb->isKinematic_ && (rb->moveTo_ || rb->turnTo_)) {
    // Kinematic moves go through Bullet's kinematic state, which gives the body its velocity.
    const Vec3 pos = rb->moveTo_ ? rb->movePosition_ : o.position();
    const Quat rot = rb->turnTo_ ? rb->moveRotation_ : o.rotation();
    const btTransform t = MakeTransform(pos + rot * rb->ScaledCenterOfMass(), rot);
    if (CheckPose(t, o, rb->warnedPose_)) {
      rb->solid_->object->setWorldTransform(t);
      if (rb->trigger_) rb->trigger_->object->setWorldTransform(t);
    }
  }
}

void PhysicsWorld::PlaceBodyFromObject(Rigidbody* rb, bool stop) {
  const btTransform t = BodyFrame(*rb);
  if (!CheckPose(t, rb->object(), rb->warnedPose_)) return;
  btRigidBody* b = rb->solid_->object.get();
  b->setWorldTransform(t);
  // A kinematic body keeps its previous pose, so Bullet gives it the velocity of the move.
  if (stop || !rb->isKinematic_) b->setInterpolationWorldTransform(t);
  if (stop) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
  }
  if (!rb->isKinematic_) b->activate(true);
  if (rb->solid_->inWorld) world_->updateSingleAabb(b);
  if (PhysicsProxy* tp = rb->trigger_.get()) {
    tp->object->setWorldTransform(t);
    tp->object->setInterpolationWorldTransform(t);
    if (tp->inWorld) world_->updateSingleAabb(tp->object.get());
  }
}

// Returns true when the body had to be rebuilt (which records the versions itself).
bool PhysicsWorld::UpdateChildPoses(Rigidbody* rb) {
  NotePoses(rb);
  bool rebuild = false;
  std::vector<Collider*> strayed;  // moved out from under this body
  for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()}) {
    if (!p) continue;
    bool moved = false;
    for (std::size_t i = 0; i < p->children.size(); ++i) {
      Collider* c = p->children[i];
      if (!c->object().IsChildOf(&rb->object())) {
        strayed.push_back(c);
        continue;
      }
      const Pose u = ChildPose(*c, *rb);
      if (!SameScale(u.s, c->builtScale_)) {
        c->shapeDirty_ = true;
        rebuild = true;
      } else if (u.p != c->localPos_ || u.q != c->localRot_) {
        c->localPos_ = u.p;
        c->localRot_ = u.q;
        p->compound->updateChildTransform(int(i), MakeTransform(u.p, u.q), false);
        moved = true;
      }
    }
    if (moved) {
      p->compound->recalculateLocalAabb();
      if (p->inWorld) world_->updateSingleAabb(p->object.get());
      if (p->kind == ProxyKind::BodySolid && !rb->isKinematic_) p->object->activate(true);
    }
  }
  if (rebuild) RebuildBody(rb);
  // A collider given to another parent joins again where it is now.
  for (Collider* c : strayed) {
    Remove(c);
    if (c->isActiveAndEnabled() && c->state_ == Collider::State::Out) Enqueue(c);
  }
  return rebuild || !strayed.empty();
}

// Before the colliders' poses in the body's frame are worked out (see PushBody).
void PhysicsWorld::NotePoses(Rigidbody* rb) {
  rb->posesBelow_ = rb->object().changesBelow();
  rb->posesScale_ = rb->object().lossyScale();
}

void PhysicsWorld::RecordVersions(Rigidbody* rb) {
  rb->seenVersion_ = rb->object().transformVersion();
  for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()})
    if (p)
      for (Collider* c : p->children) c->seenVersion_ = c->object().transformVersion();
}

void PhysicsWorld::PushStatic(Collider* c) {
  c->seenVersion_ = c->object().transformVersion();
  if (LiveBodyAbove(c)) {
    // Given to a parent with a body: it joins that body.
    Remove(c);
    if (c->isActiveAndEnabled() && c->state_ == Collider::State::Out) Enqueue(c);
    return;
  }
  PhysicsProxy& p = *c->proxy_;
  const Pose w = WorldPose(c->object());
  if (!CheckPose(StaticShapeTransform(*c, w), c->object(), c->warnedPose_)) return;
  if (!SameScale(w.s, c->builtScale_)) {
    const int group = p.group;
    RemoveFromWorld(p);  // Bullet lets go of the old shape before it is replaced
    if (BuildShape(c, w.s)) {
      p.object->setCollisionShape(c->shape_.get());
      p.object->setWorldTransform(StaticShapeTransform(*c, w));
      AddToWorld(p, group);
    }
  } else {
    p.object->setWorldTransform(StaticShapeTransform(*c, w));
    if (p.inWorld)
      world_->updateSingleAabb(p.object.get());
    else if (c->shape_)
      AddToWorld(p, p.group);  // it had no valid pose before
  }
  WakePartners(c);
}

void PhysicsWorld::PullBodies(float dt) {
  for (Rigidbody* rb : bodies_) {
    btRigidBody* b = rb->solid_->object.get();
    Object& o = rb->object();
    if (rb->isKinematic_) {
      if (rb->moveTo_ || rb->turnTo_) {
        const btTransform& t = b->getWorldTransform();
        const Quat q = ToQuat(t.getRotation());
        o.SetPositionAndRotation(ToVec3(t.getOrigin()) - q * rb->ScaledCenterOfMass(), q);
        rb->moveTo_ = rb->turnTo_ = false;
        RecordVersions(rb);
      }
      continue;
    }
    if (!b->isActive()) continue;
    if (rb->drag_ > 0) b->setLinearVelocity(b->getLinearVelocity() * btScalar(1 / (1 + rb->drag_ * dt)));
    if (rb->angularDrag_ > 0)
      b->setAngularVelocity(b->getAngularVelocity() * btScalar(1 / (1 + rb->angularDrag_ * dt)));
    const btTransform& t = b->getWorldTransform();
    const Quat q = ToQuat(t.getRotation());
    o.SetPositionAndRotation(ToVec3(t.getOrigin()) - q * rb->ScaledCenterOfMass(), q);
    if (PhysicsProxy* tp = rb->trigger_.get()) tp->object->setWorldTransform(t);
    RecordVersions(rb);
  }
}

void PhysicsWorld::WakePartners(const Collider* c) {
  contacts_.ForEachPartner(c, [](Collider* other) {
    if (!other) return;
    Rigidbody* rb = other->attached_.get();
    if (rb && !rb->isKinematic_ && rb->solid_) rb->solid_->object->activate(true);
  });
}

// ---- joining and leaving --------------------------------------------------------------------

void PhysicsWorld::Enqueue(Collider* c) {
  if (c->state_ != Collider::State::Out) return;
  c->world_ = this;
  c->state_ = Collider::State::Queued;
  c->serial_ = ++nextSerial_;
  pendingColliders_.push_back(c);
}

void PhysicsWorld::Enqueue(Rigidbody* rb) {
  if (rb->state_ != Rigidbody::State::Out) return;
  rb->world_ = this;
  rb->state_ = Rigidbody::State::Queued;
  pendingBodies_.push_back(rb);
}

Rigidbody* PhysicsWorld::LiveBodyAbove(const Collider* c) const {
  Rigidbody* rb = NearestLiveBody(c->object());
  return rb && rb->world_ == this && rb->state_ != Rigidbody::State::Out ? rb : nullptr;
}

void PhysicsWorld::FlushPending() {
  // Taking colliders into a new body may send exits, whose callbacks may queue more.
  for (int round = 0; round < 8 && (!pendingBodies_.empty() || !pendingColliders_.empty()); ++round) {
    std::vector<Rigidbody*> bodies;
    bodies.swap(pendingBodies_);
    for (Rigidbody* rb : bodies) AddBody(rb);
    std::vector<Collider*> colliders;
    colliders.swap(pendingColliders_);
    for (Collider* c : colliders) AddCollider(c);
    std::vector<Rigidbody*> dirty;
    dirty.swap(dirtyBodies_);
    for (Rigidbody* rb : dirty) RebuildBody(rb);
  }
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->state_ != Rigidbody::State::Queued) return;
  rb->EnsureBody();
  rb->state_ = Rigidbody::State::In;
  bodies_.push_back(rb);
  watch_.Watch(rb->object());
  rb->ApplySettings();
  if (std::find(dirtyBodies_.begin(), dirtyBodies_.end(), rb) == dirtyBodies_.end()) dirtyBodies_.push_back(rb);
  // Colliders already in the world below it that now move with it (a body added at run time).
  for (Collider* c : rb->object().GetComponentsInChildren<Collider>()) {
    if (c->world_ != this || c->state_ != Collider::State::In || c->attached_.get() == rb) continue;
    if (NearestLiveBody(c->object()) != rb) continue;
    Remove(c);
    if (c->isActiveAndEnabled() && c->state_ == Collider::State::Out) Enqueue(c);
  }
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->state_ != Collider::State::Queued) return;
  Rigidbody* rb = LiveBodyAbove(c);
  if (rb && rb->state_ == Rigidbody::State::Queued) AddBody(rb);
  c->state_ = Collider::State::In;
  c->attached_.reset(rb);
  if (!rb) {
    AddStaticProxy(c);
    return;
  }
  if (c->staticOnly()) {
    if (!c->refused_)
      Log::Error(c->GetClass().name, " on ", c->object().Path(), " is under the Rigidbody on ", rb->object().Path(),
                 ": triangle meshes are static only; it takes no part in contacts or rays");
    c->refused_ = true;
    return;
  }
  const Pose u = ChildPose(*c, *rb);
  if (!BuildShape(c, u.s)) return;
  c->shapeDirty_ = false;
  std::unique_ptr<PhysicsProxy>& slot = c->isTrigger_ ? rb->trigger_ : rb->solid_;
  if (!slot) {
    // The trigger part: a kinematic, response-free compound that follows the body.
    slot = std::make_unique<PhysicsProxy>(ProxyKind::BodyTrigger);
    slot->body = rb;
    slot->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot->compound.get());
    slot->object = std::make_unique<btRigidBody>(info);
    slot->object->setUserPointer(slot.get());
    slot->object->setUserIndex2(kProxyMark);
    slot->object->setCollisionFlags(slot->object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    slot->object->forceActivationState(DISABLE_DEACTIVATION);
  }
  // Children stay in joining order, so a body's compound comes out the same on every run.
  auto& kids = slot->children;
  kids.insert(std::upper_bound(kids.begin(), kids.end(), c,
                               [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; }),
              c);
  if (std::find(dirtyBodies_.begin(), dirtyBodies_.end(), rb) == dirtyBodies_.end()) dirtyBodies_.push_back(rb);
}

bool PhysicsWorld::BuildShape(Collider* c, const Vec3& scale) {
  std::unique_ptr<btCollisionShape> shape = c->BuildShape(scale);
  if (!shape) {
    c->refused_ = true;
    return false;
  }
  c->shape_ = std::move(shape);
  c->builtScale_ = scale;
  return true;
}

void PhysicsWorld::AddStaticProxy(Collider* c) {
  const Pose w = WorldPose(c->object());
  if (!BuildShape(c, w.s)) return;
  auto p = std::make_unique<PhysicsProxy>(ProxyKind::Static);
  p->single = c;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->shape_.get());
  p->object = std::make_unique<btRigidBody>(info);
  p->object->setUserPointer(p.get());
  p->object->setUserIndex2(kProxyMark);
  if (c->isTrigger_)
    p->object->setCollisionFlags(p->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  p->group = c->isTrigger_ ? filter::kStaticTrigger : filter::kStatic;
  const btTransform t = StaticShapeTransform(*c, w);
  p->object->setWorldTransform(t);
  c->proxy_ = std::move(p);
  if (CheckPose(t, c->object(), c->warnedPose_)) AddToWorld(*c->proxy_, c->proxy_->group);  // else once it is fixed
  c->staticIndex_ = statics_.size();
  statics_.push_back(c);
  watch_.Watch(c->object());
  c->seenVersion_ = c->object().transformVersion();
}

void PhysicsWorld::RemoveStaticProxy(Collider* c) {
  if (!c->proxy_) return;
  watch_.Unwatch(c->object());
  if (c->moveListed_) {
    c->moveListed_ = false;
    EraseValue(movedStatics_, c);
    std::replace(pushing_.begin(), pushing_.end(), c, static_cast<Collider*>(nullptr));
  }
  RemoveFromWorld(*c->proxy_);
  const std::size_t i = c->staticIndex_;
  if (i < statics_.size() && statics_[i] == c) {
    statics_[i] = statics_.back();
    statics_[i]->staticIndex_ = i;
    statics_.pop_back();
  }
  c->proxy_.reset();
}

void PhysicsWorld::DetachFromBody(Collider* c) {
  Rigidbody* rb = c->attached_.get();
  if (!rb) return;
  bool found = false;
  for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()})
    if (p) {
      auto it = std::find(p->children.begin(), p->children.end(), c);
      if (it != p->children.end()) {
        p->children.erase(it);
        found = true;
      }
    }
  if (found && rb->state_ == Rigidbody::State::In) RebuildBody(rb);
}

void PhysicsWorld::Remove(Collider* c) {
  if (c->state_ == Collider::State::Out) return;
  if (c->state_ == Collider::State::Queued) {
    EraseValue(pendingColliders_, c);
    c->state_ = Collider::State::Out;
    c->serial_ = 0;
    c->world_ = nullptr;
    return;
  }
  const uint64_t serial = c->serial_;
  if (c->proxy_)
    RemoveStaticProxy(c);
  else
    DetachFromBody(c);
  c->state_ = Collider::State::Out;
  c->serial_ = 0;
  contacts_.ColliderRemoved(c, serial);
  // The exits' callbacks may have enabled it again.
  if (c->state_ == Collider::State::Out) {
    c->attached_.reset();
    c->world_ = nullptr;
  }
}

void PhysicsWorld::Forget(Collider* c) {
  if (c->state_ == Collider::State::Queued) EraseValue(pendingColliders_, c);
  if (c->state_ == Collider::State::In) {
    if (c->proxy_)
      RemoveStaticProxy(c);
    else if (Rigidbody* rb = c->attached_.get()) {
      for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()})
        if (p) EraseValue(p->children, c);
      if (rb->state_ == Rigidbody::State::In) RebuildBody(rb);
    }
    contacts_.Forget(c->serial_);
  }
  c->state_ = Collider::State::Out;
  c->serial_ = 0;
  c->world_ = nullptr;
  c->attached_.reset();
}

void PhysicsWorld::ShapeChanged(Collider* c) {
  if (c->state_ != Collider::State::In) return;
  if (c->proxy_) {
    PhysicsProxy& p = *c->proxy_;
    const int group = p.group;
    RemoveFromWorld(p);
    const Pose w = WorldPose(c->object());
    if (BuildShape(c, w.s)) {
      p.object->setCollisionShape(c->shape_.get());
      p.object->setWorldTransform(StaticShapeTransform(*c, w));
      AddToWorld(p, group);
    }
    WakePartners(c);
  } else if (Rigidbody* rb = c->attached_.get()) {
    c->shapeDirty_ = true;
    RebuildBody(rb);
  }
}

void PhysicsWorld::Remove(Rigidbody* rb) {
  if (rb->state_ == Rigidbody::State::Out) return;
  if (rb->state_ == Rigidbody::State::Queued) {
    EraseValue(pendingBodies_, rb);
    EraseValue(dirtyBodies_, rb);
    rb->state_ = Rigidbody::State::Out;
    rb->world_ = nullptr;
    return;
  }
  RemoveBodyProxies(rb);
  EraseValue(bodies_, rb);
  EraseValue(dirtyBodies_, rb);
  rb->state_ = Rigidbody::State::Out;
  watch_.Unwatch(rb->object());
  rb->moveHint_ = false;
  std::vector<Ref<Collider>> members;
  for (Collider* c : rb->colliders()) members.emplace_back(c);
  if (rb->solid_) rb->solid_->children.clear();
  if (rb->trigger_) rb->trigger_->children.clear();
  // Its colliders end their contacts; those still enabled join again without it.
  for (const Ref<Collider>& ref : members) {
    Collider* c = ref.get();
    if (!c || c->state_ != Collider::State::In || c->attached_.get() != rb) continue;
    const uint64_t serial = c->serial_;
    c->state_ = Collider::State::Out;
    c->serial_ = 0;
    contacts_.ColliderRemoved(c, serial);
    if (c->state_ == Collider::State::Out) {
      c->attached_.reset();
      c->world_ = nullptr;
      if (c->isActiveAndEnabled()) Enqueue(c);
    }
  }
  if (rb->state_ == Rigidbody::State::Out) rb->world_ = nullptr;
}

void PhysicsWorld::Forget(Rigidbody* rb) {
  if (rb->state_ == Rigidbody::State::Queued) {
    EraseValue(pendingBodies_, rb);
    EraseValue(dirtyBodies_, rb);
  }
  if (rb->state_ == Rigidbody::State::In) {
    RemoveBodyProxies(rb);
    EraseValue(bodies_, rb);
    EraseValue(dirtyBodies_, rb);
    watch_.Unwatch(rb->object());
    rb->moveHint_ = false;
    for (Collider* c : rb->colliders()) {
      contacts_.Forget(c->serial_);
      c->state_ = Collider::State::Out;
      c->serial_ = 0;
      c->world_ = nullptr;
      c->attached_.reset();
    }
    if (rb->solid_) rb->solid_->children.clear();
    if (rb->trigger_) rb->trigger_->children.clear();
  }
  rb->state_ = Rigidbody::State::Out;
  rb->world_ = nullptr;
}

void PhysicsWorld::SettingsChanged(Rigidbody* rb) {
  if (rb->state_ == Rigidbody::State::In && rb->ApplySettings()) RebuildBody(rb);
}

void PhysicsWorld::Teleported(Rigidbody* rb, bool stop) {
  if (rb->state_ != Rigidbody::State::In) return;
  PlaceBodyFromObject(rb, stop);
  if (!UpdateChildPoses(rb)) RecordVersions(rb);
}

void PhysicsWorld::RemoveBodyProxies(Rigidbody* rb) {
  if (rb->solid_) RemoveFromWorld(*rb->solid_);
  if (rb->trigger_) RemoveFromWorld(*rb->trigger_);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
  if (rb->state_ != Rigidbody::State::In) return;
  NotePoses(rb);
  RemoveBodyProxies(rb);
  for (PhysicsProxy* p : {rb->solid_.get(), rb->trigger_.get()}) {
    if (!p) continue;
    btCompoundShape& shape = *p->compound;
    while (shape.getNumChildShapes() > 0) shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
    for (std::size_t i = 0; i < p->children.size();) {
      Collider* c = p->children[i];
      const Pose u = ChildPose(*c, *rb);
      if ((c->shapeDirty_ || !SameScale(u.s, c->builtScale_) || !c->shape_) && !BuildShape(c, u.s)) {
        p->children.erase(p->children.begin() + std::ptrdiff_t(i));  // cannot be built: left out
        continue;
      }
      c->shapeDirty_ = false;
      c->localPos_ = u.p;
      c->localRot_ = u.q;
      shape.addChildShape(MakeTransform(u.p, u.q), c->shape_.get());
      ++i;
    }
    shape.recalculateLocalAabb();
  }
  // Inertia and the continuous-detection sphere follow the solid colliders' overall bounds.
  btCompoundShape& solid = *rb->solid_->compound;
  if (solid.getNumChildShapes() > 0) {
    btVector3 unit;
    solid.calculateLocalInertia(1, unit);
    rb->unitInertia_ = ToVec3(unit);
    btVector3 lo, hi;
    solid.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    rb->ccdRadius_ = std::max(0.01f, float(std::min({half.x(), half.y(), half.z()})));
  } else {
    rb->unitInertia_ = Vec3(1.0f / 6);
    rb->ccdRadius_ = 0.1f;
  }
  rb->ApplySettings();
  PlaceBodyFromObject(rb, false);
  AddToWorld(*rb->solid_, rb->isKinematic_ ? filter::kKinematic : filter::kDynamic);
  if (rb->trigger_ && !rb->trigger_->children.empty()) AddToWorld(*rb->trigger_, filter::kBodyTrigger);
  if (!rb->isKinematic_) rb->solid_->object->activate(true);
  RecordVersions(rb);
}

void PhysicsWorld::AddToWorld(PhysicsProxy& p, int group) {
  if (p.inWorld) return;
  world_->addRigidBody(p.object.get(), group, filter::MaskFor(group));
  p.inWorld = true;
  p.group = group;
}

void PhysicsWorld::RemoveFromWorld(PhysicsProxy& p) {
  if (!p.inWorld) return;
  world_->removeRigidBody(p.object.get());
  p.inWorld = false;
}

}  // namespace ks

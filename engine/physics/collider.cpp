/*
 * Links a component's callbacks and setters to the physics world. Enabling queues the collider,
 * disabling removes it, and a new shape or trigger kind goes through the world as well. The code
 * here reads world_ and state_ to choose a path but leaves writing them to the world.
 */
#include "engine/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/proxy.h"

namespace ks {

void Collider::Reflect(ClassBuilder<Collider>& c) {
  c.Field("isTrigger", &Collider::isTrigger_).Field("layer", &Collider::layer_);
}
KS_DEFINE_COMPONENT(Collider)

Collider::Collider() = default;

Collider::~Collider() { LeaveWorldNow(); }

void Collider::LeaveWorldNow() {
  // Normally the collider left the world in OnDisable; this covers one dropped without callbacks.
  if (world_ && state_ != State::Out) world_->Forget(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = engine().module<PhysicsWorld>()) w->Enqueue(this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  PhysicsWorld* w = world_;
  if (!w || state_ == State::Out) {
    isTrigger_ = trigger;
    return;
  }
  // A different kind of collider: its contacts end now and it joins again.
  w->Remove(this);
  isTrigger_ = trigger;
  // Remove can run exit callbacks, and these may disable this collider or queue it again, so both
  // conditions are tested afresh.
  if (isActiveAndEnabled() && state_ == State::Out) w->Enqueue(this);
}

void Collider::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Collider.SetLayer on ", gameObject() ? gameObject()->Path() : std::string("?"), ": layer ", layer,
               " refused (0 to 31); it stays ", layer_);
    return;
  }
  layer_ = layer;
}

Rigidbody* Collider::attachedRigidbody() const {
  // While in the world this is the body it was joined to, which can lag behind a new parent until
  // the next step.
  if (state_ == State::In) return attached_.get();
  return gameObject() ? NearestLiveBody(*gameObject()) : nullptr;
}

void Collider::ShapeChanged() {
  if (world_ && state_ == State::In) world_->ShapeChanged(this);
}

}  // namespace ks

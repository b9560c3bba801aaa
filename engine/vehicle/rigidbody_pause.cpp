#include "engine/vehicle/rigidbody_pause.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"

namespace ks {

void RigidbodyPause::Reflect(ClassBuilder<RigidbodyPause>& c) {
  c.Field("body", &RigidbodyPause::body)
      .Field("followTimeScale", &RigidbodyPause::followTimeScale)
      .Field("restoreVelocity", &RigidbodyPause::restoreVelocity)
      .Field("paused", &RigidbodyPause::paused)
      .Op("Pause", &RigidbodyPause::Pause)
      .Op("Resume", &RigidbodyPause::Resume);
}
KS_DEFINE_COMPONENT(RigidbodyPause)

Rigidbody* RigidbodyPause::Body() { return body.get() ? body.get() : GetComponent<Rigidbody>(); }

void RigidbodyPause::Freeze(Rigidbody& rb) {
  frozen_.reset(&rb);
  constraints_ = rb.constraints();
  velocity_ = rb.velocity();
  angularVelocity_ = rb.angularVelocity();
  // Held by its constraints rather than made kinematic: a kinematic switch rebuilds the body,
  // which drops its contacts with the ground and the zones it is in.
  rb.SetConstraints(RigidbodyConstraints::FreezeAll);
  rb.SetVelocity(Vec3(0));
  rb.SetAngularVelocity(Vec3(0));
  paused = true;
}

void RigidbodyPause::Pause() {
  if (frozen_.get()) {
    byTime_ = false;  // asked for now: it stays until Resume, whatever the time scale does
    return;
  }
  Rigidbody* rb = Body();
  if (!rb) {
    Log::Warning("RigidbodyPause on ", gameObject() ? gameObject()->Path() : std::string("?"),
                 ": no Rigidbody to pause");
    return;
  }
  byTime_ = false;
  Freeze(*rb);
}

void RigidbodyPause::Resume() {
  Rigidbody* rb = frozen_.get();
  frozen_.reset();
  paused = false;
  byTime_ = false;
  if (!rb) return;
  rb->SetConstraints(constraints_);
  if (restoreVelocity && !rb->isKinematic()) {
    rb->SetVelocity(velocity_);
    rb->SetAngularVelocity(angularVelocity_);
  }
  rb->WakeUp();
}

void RigidbodyPause::OnDisable() {
  if (paused) Resume();
}

void RigidbodyPause::Update() {
  if (paused && !frozen_.get()) {  // the body went away while paused
    paused = false;
    byTime_ = false;
  }
  if (!followTimeScale) return;
  const bool stopped = engine().time().timeScale() == 0;
  if (stopped && !paused) {
    if (Rigidbody* rb = Body()) {
      Freeze(*rb);
      byTime_ = true;
    }
  } else if (!stopped && paused && byTime_) {
    Resume();
  }
}

}  // namespace ks

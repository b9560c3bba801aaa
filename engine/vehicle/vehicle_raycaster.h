// The ray caster the vehicle's wheels look for the ground with. Bullet's stock caster takes
// the closest hit even when it is a trigger and then reports no ground, so a bus inside a
// bus-stop zone would lose its wheels; this one skips triggers, the vehicle's own body and any
// collider on the vehicle's own objects (a part with a body of its own), and returns the
// closest solid surface behind them.
//
// It measures with Bullet's exact ray-versus-convex test: the default one is approximate, off
// by decimetres on a big ground box and now and then missing it altogether, which a suspension
// feels as a shaking road and wheels dropping for a step.
//
// It only reads the Bullet world, so it is safe inside a step (Bullet calls it from the
// vehicle's action).
#pragma once
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include "engine/core/ref.h"

class btCollisionWorld;
class btRigidBody;

namespace ks {

class Object;

class VehicleRaycaster final : public btVehicleRaycaster {
public:
  // `chassis` is the vehicle's Bullet body; `vehicle` its root object. The world must outlive
  // the caster (the controller drops both together).
  VehicleRaycaster(btCollisionWorld& world, const btRigidBody* chassis, Object* vehicle);

  // The Bullet object hit (as Bullet's caster returns it), or null when no solid surface lies
  // between `from` and `to`. `result` holds the point, the unit normal facing `from`, and the
  // fraction of the way from `from` to `to`.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  // Hits on the vehicle's own colliders that rays went past (for tests).
  long ownHitsSkipped() const { return ownSkipped_; }

private:
  btCollisionWorld& world_;  // only read (Bullet's broadphase ray query is not const)
  const btRigidBody* chassis_;
  Ref<Object> vehicle_;
  long ownSkipped_ = 0;
};

}  // namespace ks

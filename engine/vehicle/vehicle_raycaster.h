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
//
// A vehicle's rays all lie under it, so once a step the vehicle may have the caster gather
// what lies in a box around all of them (one walk of the broadphase's trees instead of one a
// ray); each ray then takes from those the objects the broadphase's own ray walk would have
// handed over, in the same order, so it finds exactly the same hit. A ray outside the box is
// cast through the broadphase as usual.
#pragma once
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <LinearMath/btVector3.h>

#include <vector>

#include "engine/core/ref.h"

class btBroadphaseProxy;
class btCollisionWorld;
class btDbvtBroadphase;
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

  // Takes what the broadphase has in `lo`..`hi` for the rays that follow, until Forget(), which
  // must come before the world changes. Does nothing unless the broadphase is Bullet's tree.
  void Gather(const btVector3& lo, const btVector3& hi);
  void Forget() { gathered_ = false; }
  // Rays answered from what was gathered (for tests).
  long gatheredRays() const { return gatheredRays_; }

  // What Gather keeps of one leaf of the broadphase.
  struct Leaf {
    btVector3 lo, hi;  // the bounds the broadphase keeps for it, which its ray walk tests
    btBroadphaseProxy* proxy;
  };

  // Hits on the vehicle's own colliders that rays went past (for tests).
  long ownHitsSkipped() const { return ownSkipped_; }

private:
  btCollisionWorld& world_;  // only read (Bullet's broadphase ray query is not const)
  const btRigidBody* chassis_;
  Ref<Object> vehicle_;
  long ownSkipped_ = 0;

  btDbvtBroadphase* tree_ = nullptr;  // the world's broadphase when it is Bullet's tree
  std::vector<Leaf> near_;            // gathered, in the order the broadphase walks them
  btVector3 nearLo_{0, 0, 0}, nearHi_{0, 0, 0};
  bool gathered_ = false;
  long gatheredRays_ = 0;
};

}  // namespace ks

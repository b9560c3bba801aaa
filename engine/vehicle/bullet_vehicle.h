// Internal to engine/vehicle: Bullet's raycast vehicle with what the kit adds inside the step.
// The controller writes the wheels' forces, brakes and steering and a Command before each
// physics step; during the step Bullet calls updateAction, which
//   1. does nothing unless the chassis can be pushed (in the world, dynamic, with mass, and its
//      Rigidbody not gone), so a paused, kinematic or removed body is never touched;
//   2. runs Bullet's suspension and tyre model;
//   3. stops the chassis at each wheel's bump stop (below);
//   4. applies the resistances (rolling, air, engine braking) along the ground, never so much
//      that they reverse the motion;
//   5. holds the vehicle where it stopped while the handbrake is on (Bullet's brakes only
//      work on velocity, so on a slope a braked body would creep by gravity × step² each step);
//   6. records each wheel's contact and slip for the controller to read after the step.
// With the kit's own ray caster, it has the caster gather the ground under all the wheels once
// before Bullet casts their rays.
// The bump stop: Bullet clamps a spring at full compression but lets the chassis go on down,
// so a hard landing (a drop with the body collider switched off) drives the hubs through the
// road; the rays then start below it, find nothing, and the vehicle falls. A wheel whose
// chassis point would pass its fully compressed length before the next step instead gets a
// contact impulse along the ground's normal that stops it there (and pushes it back out if it
// is already past). All wheels are solved together, so a tilted landing is not kicked over.
// In ordinary driving the springs never reach it and it does nothing.
// It only changes the chassis's velocity and reads the world: no world changes, no game code.
#pragma once
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/core/ref.h"

namespace ks {

class Rigidbody;
class VehicleRaycaster;

class BulletVehicle final : public btRaycastVehicle {
public:
  struct Command {
    float resistance = 0;  // N against the motion along the ground
    float hold = 0;        // N available to hold the vehicle still; 0: no hold
  };
  struct WheelState {
    bool grounded = false;
    bool bottomed = false;  // at (or pushed back from) its bump stop this step
    float slip = 0;  // m/s sliding over the ground
    float skid = 0;  // 0 grip .. 1 sliding
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
  };

  BulletVehicle(const btVehicleTuning& tuning, Rigidbody& body, btVehicleRaycaster* caster);

  void updateAction(btCollisionWorld* world, btScalar dt) override;

  // Whether Bullet may push the chassis now.
  bool Live() const;

  Command command;
  // After each step (sized when the wheels are added; never reallocated in a step).
  std::vector<WheelState> wheels;
  int grounded = 0;
  bool holding = false;
  long steps = 0;  // steps that ran

  // Below this speed a held vehicle is anchored where it stands.
  static constexpr float kHoldSpeed = 0.3f;

private:
  struct Stop {
    btVector3 normal{0, 1, 0};
    btVector3 arm{0, 0, 0};  // from the centre of mass to the contact
    btScalar target = 0;     // least velocity along the normal at the contact after this step
    btScalar mass = 0;       // inverse effective mass along the normal there
    btScalar impulse = 0;    // given so far this step
    bool active = false;
  };
  void GatherGround();
  void BumpStops(btScalar dt);
  void Resist(btScalar dt, const btVector3& normal);
  void Hold(btScalar dt, const btVector3& normal);
  void Measure();

  Ref<Rigidbody> body_;
  VehicleRaycaster* caster_ = nullptr;  // when the caster is the kit's
  bool anchored_ = false;
  btVector3 anchor_{0, 0, 0};
  std::vector<Stop> stops_;  // one per wheel
};

}  // namespace ks

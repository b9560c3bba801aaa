// One wheel of a vehicle: a component on a child object of the vehicle (the game's bus keeps them
// under "WheelColliders"). The object marks the wheel's centre with the suspension at its rest
// length, in the vehicle's frame; the suspension works along the vehicle's down axis and the
// axle along its x axis. The VehicleController takes every wheel that is enabled on an active
// object below it, so deactivating the wheels' parent removes them all.
//
// The controllers keep their wheel lists rather than search their trees every step, so a wheel
// tells every controller on or above its object when it comes or goes (enabled, disabled, its
// object activated, deactivated or destroyed) and when the chain of objects above it changes
// (it or a parent moved under another parent): it checks that chain each fixed step, just
// before the controllers run, so a wheel moved by the game's fixed updates counts that step.
//
// Set-up values are physical: metres, newtons per metre, newton-seconds per metre. Values
// read from files are checked when the controller uses them; a bad one is logged once, naming
// the wheel and the field, and replaced by the default.
//
// The state block is written by the controller after every physics step.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"

namespace ks {

class VehicleController;

// The set-up defaults: a small car's wheel.
namespace wheel_defaults {
inline constexpr float kRadius = 0.35f;
inline constexpr float kRestLength = 0.3f;
inline constexpr float kTravel = 0.25f;
inline constexpr float kStiffness = 35000;
inline constexpr float kDamping = 3500;
inline constexpr float kRebound = 4500;
inline constexpr float kFrictionSlip = 1.0f;
inline constexpr float kRollInfluence = 0.1f;
}  // namespace wheel_defaults

class VehicleWheel : public Component {
  KS_COMPONENT(VehicleWheel, Component)

public:
  // ---- set-up
  float radius = wheel_defaults::kRadius;
  float suspensionRestLength = wheel_defaults::kRestLength;  // spring length with no load
  float suspensionTravel = wheel_defaults::kTravel;          // how far the wheel may move from rest
  float suspensionStiffness = wheel_defaults::kStiffness;    // N/m
  float suspensionDamping = wheel_defaults::kDamping;        // N·s/m while the spring compresses
  float suspensionRebound = wheel_defaults::kRebound;        // N·s/m while it extends
  float frictionSlip = wheel_defaults::kFrictionSlip;        // grip: the tyre's force limit over its load
  float rollInfluence = wheel_defaults::kRollInfluence;      // 0..1: how much cornering force rolls the body
  bool steer = false;                                        // turned by the steering input
  bool drive = false;                                        // driven by the engine
  bool brake = true;  // braked by the brake (reverse while rolling) and handbrake
  // Spun and steered to follow the wheel; null: the wheel object's first child, if any.
  Ref<Object> visual;

  // ---- state after the last physics step
  bool grounded = false;
  bool bottomed = false;  // the suspension reached its bump stop (fully compressed, carrying the load)
  float compression = 0;  // metres the spring is shorter than its rest length
  float slip = 0;         // m/s the tyre slides over the ground
  float skid = 0;         // 0 full grip .. 1 sliding: how far the tyre is past its grip
  float rpm = 0;          // signed, positive rolling forward
  float steerAngle = 0;   // degrees, positive to the right
  float spin = 0;         // radians turned so far
  Vec3 contactPoint{0, 0, 0};
  Vec3 contactNormal{0, 1, 0};

  // The set-up with every value in range (defaults in place of bad ones, logged once).
  struct Setup {
    float radius, restLength, travel, stiffness, damping, rebound, frictionSlip, rollInfluence;
  };
  Setup CheckedSetup();

  // Final: the controllers' wheel lists depend on them.
  void OnEnable() final;
  void OnDisable() final;
  void FixedUpdate() final;

private:
  friend class VehicleController;
  // Tells the controllers it told last time and those on or above its object now.
  void Announce();
  // Logs a bad set-up value (once for each field) and puts the default in its place.
  // Whether the objects above it are not those it last announced from.
  bool Moved() const;
  std::vector<std::uint64_t> above_;          // their ids, nearest first
  std::vector<Ref<VehicleController>> told_;  // the controllers it told last
  unsigned reported_ = 0;  // one bit per field already logged
  // The visual's pose relative to the vehicle and to the wheel, taken the first time it moves.
  Ref<Object> visualBase_;
  Quat visualRotation_{1, 0, 0, 0};
  Vec3 visualOffset_{0, 0, 0};
};

}  // namespace ks

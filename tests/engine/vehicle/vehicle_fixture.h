// A world with the physics module and the city bus on flat ground or a slope, stepped one
// fixed step (20 ms) per frame, with helpers that drive it and measure what it does.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"

namespace ks::test {

// Prints a measured figure so the test log carries it.
void Measured(const std::string& what, double value, const char* unit);

class VehicleTest : public ::testing::Test {
protected:
  VehicleTest();

  // Frames of 20 ms: exactly one fixed step each.
  void Step(int frames = 1);
  double seconds() const { return double(world->stepCount()) * 0.02; }

  // A static box whose top face passes through the origin, tilted by `pitchDegrees` about x
  // (negative: +z climbs).
  Object* Ground(float pitchDegrees = 0, const Vec3& size = {400, 1, 2000});
  // The city bus at `at` (on the ground's surface), turned by `rotation`; it settles first
  // with the handbrake on when `settle` is set.
  void MakeBus(const Vec3& at = {0, 0, 0}, const Quat& rotation = Quat(1, 0, 0, 0), bool settle = true);
  // Full throttle (or `forward`) until the forward speed reaches `speed` m/s; the seconds it
  // took, or a negative number when it did not within `limit` seconds.
  double DriveUpTo(float speed, float limit = 60, float forward = 1);
  // Holds about `speed` m/s with the throttle for `seconds`, calling `each` every step.
  void Cruise(float speed, double secondsToRun, const std::function<void()>& each = {});
  void Release();  // every input back to 0

  // The angle between the bus's up axis and the world's, degrees.
  float Tilt() const;

  Engine engine;
  PhysicsWorld* world;
  Object* ground = nullptr;
  Object* bus = nullptr;
  VehicleController* vc = nullptr;
  VehicleInput* in = nullptr;
  Rigidbody* rb = nullptr;
};

}  // namespace ks::test

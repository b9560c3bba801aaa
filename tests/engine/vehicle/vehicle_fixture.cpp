/*
 * Builds the ground and the bus, then advances the engine frame by frame and drives the bus by
 * writing to its input component. MakeBus has to run before the driving helpers, because it fills
 * the pointers they dereference. Time is counted in physics steps, so limits and durations are
 * simulated seconds, not wall-clock ones.
 */
#include "tests/engine/vehicle/vehicle_fixture.h"

#include <algorithm>
#include <cmath>

namespace ks::test {

void Measured(const std::string& what, double value, const char* unit) {
  std::printf("[ measured ] %s: %.3f %s\n", what.c_str(), value, unit);
  ::testing::Test::RecordProperty(what, std::to_string(value));
}

VehicleTest::VehicleTest() : world(&engine.AddModule(std::make_unique<PhysicsWorld>(engine))) {
  RegisterVehicleClasses();
}

void VehicleTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

Object* VehicleTest::Ground(float pitchDegrees, const Vec3& size) {
  ground = engine.CreateObject("Terrain");
  ground->SetTag("Terrain");
  const Quat q = EulerToQuat({pitchDegrees, 0, 0});
  ground->SetPositionAndRotation(q * Vec3(0, -size.y / 2, 0), q);
  ground->AddComponent<BoxCollider>()->SetSize(size);
  return ground;
}

void VehicleTest::MakeBus(const Vec3& at, const Quat& rotation, bool settle) {
  bus = engine.CreateObject("PlayerBus");
  bus->SetTag("Player");
  bus->SetPositionAndRotation(at + rotation * Vec3(0, 0.05f, 0), rotation);
  vc = BuildCityBus(*bus);
  ASSERT_NE(vc, nullptr);
  in = bus->GetComponent<VehicleInput>();
  rb = bus->GetComponent<Rigidbody>();
  if (settle) {
    in->handbrake = 1;
    Step(150);
    in->handbrake = 0;
  }
}

double VehicleTest::DriveUpTo(float speed, float limit, float forward) {
  Release();
  in->forward = forward;
  const double start = seconds();
  while (vc->forwardSpeed < speed) {
    if (seconds() - start > limit) return -1;
    Step();
  }
  // The throttle is still down on return, also after a timeout; a caller that wants to coast
  // clears it.
  return seconds() - start;
}

void VehicleTest::Cruise(float speed, double secondsToRun, const std::function<void()>& each) {
  const double end = seconds() + secondsToRun;
  while (seconds() < end) {
    // At 7 m/s with 8 wanted this gives 0.5 + 0.3 = 0.8; from 0.6 m/s too fast it is 0, and
    // nothing brakes.
    in->forward = std::clamp((speed - vc->forwardSpeed) * 0.5f + 0.3f, 0.0f, 1.0f);
    Step();
    if (each) each();
  }
}

void VehicleTest::Release() { in->steering = in->forward = in->reverse = in->handbrake = 0; }

float VehicleTest::Tilt() const {
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const float c = std::clamp(glm::dot(bus->up(), Vec3(0, 1, 0)), -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

}  // namespace ks::test

// The city bus on real Bullet: how it accelerates, brakes, reverses, holds on a slope and
// corners. Each test prints what it measured.
#include <algorithm>
#include <cmath>

#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {
namespace {

// Speeds are in m/s: 50 km/h is about 13.9 and 30 km/h about 8.3.
constexpr float kFifty = 50 / 3.6f;
constexpr float kThirty = 30 / 3.6f;

class BusDrive : public VehicleTest {};

TEST_F(BusDrive, ReachesFiftyInEightToFifteenSecondsOnTheLevel) {
  Ground();
  MakeBus();
  int fewestGrounded = 4;
  in->forward = 1;
  const double start = seconds();
  // The 30 s limit ends the loop if the bus never gets there, and the 15 s bound below then fails.
  while (vc->forwardSpeed < kFifty && seconds() - start < 30) {
    Step();
    // Keeping the minimum over all steps means that a wheel off the ground for a single step fails
    // the test.
    fewestGrounded = std::min(fewestGrounded, vc->groundedWheels);
  }
  const double t = seconds() - start;
  Measured("0-50 km/h", t, "s");
  EXPECT_GE(t, 8.0);
  EXPECT_LE(t, 15.0);
  EXPECT_EQ(fewestGrounded, 4);
  EXPECT_LT(std::abs(bus->position().x), 0.05f) << "drove straight";
  EXPECT_LT(Tilt(), 2.0f);
  EXPECT_GT(vc->gear, 1) << "the gearbox shifted up on the way";
}

TEST_F(BusDrive, TopSpeedIsCutAtTheMaximumForwardSpeed) {
  // The long ground and the start at z = -2900 leave room for 90 s of driving, which is 4500 steps
  // of 0.02 s.
  Ground(0, {400, 1, 6000});
  MakeBus({0, 0, -2900});
  in->forward = 1;
  float fastest = 0;
  for (int i = 0; i < 90 * 50; ++i) {
    Step();
    fastest = std::max(fastest, vc->forwardSpeed);
  }
  Measured("top speed", fastest * 3.6, "km/h");
  // The two bounds form a band: at most 0.1 m/s over the limit, and no more than 1.5 m/s short of
  // it, so a bus too weak to reach the limit fails as well.
  EXPECT_LE(fastest, vc->maxForwardSpeed + 0.1f);
  EXPECT_GT(fastest, vc->maxForwardSpeed - 1.5f);
}

// Both ways the game brakes at speed: the brake pedal (handbrake input) and reverse while
// rolling forward.
struct BrakeCase {
  const char* name;
  bool handbrake;
};

class BusBraking : public VehicleTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(BusBraking, StopsFromFiftyWithinTwentyFiveMetresAt80kN) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(kFifty), 0);
  Release();
  // Set after the run-up, so both inputs brake with the same force. On a 13,500 kg bus 80 kN gives
  // about 5.9 m/s², which stops it from 13.9 m/s in about 16 m, between the 10 m and 25 m bounds
  // below.
  vc->maxBrakeForce = 80000;
  (GetParam().handbrake ? in->handbrake : in->reverse) = 1;
  const Vec3 from = bus->position();
  const double start = seconds();
  float fewestGrounded = 4;
  while (vc->forwardSpeed > 0.05f && seconds() - start < 20) {
    Step();
    fewestGrounded = std::min<float>(fewestGrounded, float(vc->groundedWheels));
    if (!GetParam().handbrake) {
      EXPECT_EQ(vc->throttle, 0.0f) << "reverse only brakes while the bus rolls forward";
    }
    // At this speed reverse changes from braking to driving backwards, so going on would add
    // backward travel to the distance. The handbrake run ends here too, which keeps the two cases
    // comparable.
    if (vc->forwardSpeed <= vc->directionSwitchSpeed) break;
  }
  const float distance = glm::length(bus->position() - from);
  Measured(std::string("braking distance from 50 km/h by ") + GetParam().name, distance, "m");
  Measured(std::string("braking time from 50 km/h by ") + GetParam().name, seconds() - start, "s");
  EXPECT_LT(distance, 25.0f);
  EXPECT_GT(distance, 10.0f) << "no stronger than the brake force allows";
  EXPECT_EQ(fewestGrounded, 4);
  EXPECT_LT(std::abs(bus->position().x), 0.1f) << "stopped straight";
}

INSTANTIATE_TEST_SUITE_P(Inputs, BusBraking,
                         ::testing::Values(BrakeCase{"handbrake", true}, BrakeCase{"reverse", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusDrive, ReverseBrakesARollingBusFirstThenDrivesItBackwards) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(8), 0);
  Release();
  in->reverse = 1;
  const double start = seconds();
  // Stays at -1 until the first step at or below directionSwitchSpeed and is set only once. If the
  // bus never slows that far, the assertion after the loop fails.
  double stoppedAt = -1;
  float last = vc->forwardSpeed;
  while (seconds() - start < 20 && vc->forwardSpeed > -2) {
    Step();
    if (vc->forwardSpeed > vc->directionSwitchSpeed) {
      EXPECT_EQ(vc->throttle, 0.0f);
      EXPECT_GT(vc->brakeForce, 0.0f);
      EXPECT_LE(vc->forwardSpeed, last + 1e-3f) << "slows down every step while rolling forward";
    } else if (stoppedAt < 0) {
      stoppedAt = seconds() - start;
    }
    last = vc->forwardSpeed;
  }
  Measured("reverse: from 8 m/s forward to stopped", stoppedAt, "s");
  Measured("reverse: from 8 m/s forward to 2 m/s backwards", seconds() - start, "s");
  ASSERT_GT(stoppedAt, 0);
  // At 5.9 m/s² losing 8 m/s takes about 1.4 s, so 3 s leaves roughly twice the time needed.
  EXPECT_LT(stoppedAt, 3.0) << "braked at about 80 kN, not coasted";
  EXPECT_LE(vc->forwardSpeed, -2.0f) << "then drove backwards";
  EXPECT_EQ(vc->gear, -1);
}

TEST_F(BusDrive, ReverseFromAStandDrivesBackwardsUpToTheReverseLimit) {
  Ground();
  MakeBus();
  in->reverse = 1;
  Step(50);
  const float after1s = vc->forwardSpeed;
  float fastest = 0;
  for (int i = 0; i < 20 * 50; ++i) {
    Step();
    // forwardSpeed is negative in reverse, so the fastest value is the minimum and the limits
    // below are negated: fastest must lie between -(maxReverseSpeed + 0.1) and -(maxReverseSpeed -
    // 1).
    fastest = std::min(fastest, vc->forwardSpeed);
  }
  Measured("reverse speed after 1 s from a stand", -after1s, "m/s");
  Measured("top reverse speed", -fastest, "m/s");
  EXPECT_LT(after1s, -0.5f);
  EXPECT_GE(fastest, -(vc->maxReverseSpeed + 0.1f));
  EXPECT_LT(fastest, -(vc->maxReverseSpeed - 1));
  EXPECT_LT(bus->position().z, -20.0f);
}

TEST_F(BusDrive, ForwardWhileRollingBackwardsBrakesFirst) {
  Ground();
  MakeBus();
  in->reverse = 1;
  Step(200);
  ASSERT_LT(vc->forwardSpeed, -2.0f);
  Release();
  in->forward = 1;
  // A single step, so the checks see the controller while the bus still rolls backwards. The 300
  // steps after it give 6 s to stop and pull away.
  Step();
  EXPECT_EQ(vc->throttle, 0.0f);
  EXPECT_GT(vc->brakeForce, 0.0f);
  Step(300);
  EXPECT_GT(vc->forwardSpeed, 1.0f);
}

TEST_F(BusDrive, WithTheEngineStoppedThrottleDoesNothing) {
  Ground();
  MakeBus();
  vc->engineRunning = false;
  in->forward = 1;
  Step(150);
  EXPECT_LT(vc->speed, 0.05f);
  EXPECT_EQ(vc->engineRpm, 0.0f);
  EXPECT_EQ(vc->engineSpeed, 0.0f);
  // The forward input is still held from the first half, so the engine flag is the only thing that
  // changes between standing still and driving off.
  vc->engineRunning = true;
  Step(150);
  EXPECT_GT(vc->forwardSpeed, 3.0f);
  EXPECT_GE(vc->engineRpm, vc->idleRpm);
}

TEST_F(BusDrive, HandbrakeOverridesTheThrottle) {
  Ground();
  MakeBus();
  in->forward = 1;
  in->handbrake = 1;
  Step(150);
  // The throttle itself must be zero. A bus whose brakes merely overpower the engine would pass
  // the speed check but not this one.
  EXPECT_EQ(vc->throttle, 0.0f);
  EXPECT_LT(vc->speed, 0.02f);
}

// Hold on a 10 % slope, facing up and facing down, with the driving brake force (80 kN) and
// the engine-off one (30 kN).
struct SlopeCase {
  const char* name;
  bool uphill;
  float brakeForce;
};

class BusOnSlope : public VehicleTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(BusOnSlope, HandbrakeHoldsItOnATenPercentSlope) {
  // A 10 % slope is atan(0.1), about 5.7 degrees. The pitch is negative because a positive one
  // would tip +z downwards.
  const float pitch = -std::atan(0.1f) * kRad2Deg;  // +z climbs
  Ground(pitch);
  const Quat slope = EulerToQuat({pitch, 0, 0});
  // The half turn is applied in the bus's own frame before the tilt, so a bus facing downhill
  // still has its wheels parallel to the slope.
  const Quat facing = GetParam().uphill ? slope : slope * glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0));
  vc = nullptr;
  // Without settling, the handbrake and its force are already set when this test takes its first
  // step on the slope.
  MakeBus(slope * Vec3(0, 0, 0), facing, /*settle=*/false);
  in->handbrake = 1;
  vc->maxBrakeForce = GetParam().brakeForce;
  Step(100);  // lands and comes to rest
  // Taken after the 2 s of landing, so that movement does not count as drift.
  const Vec3 from = bus->position();
  float most = 0;
  for (int i = 0; i < 500; ++i) {
    Step();
    // The largest distance over the 10 s is kept, not the final one, so creeping away and coming
    // back would also show.
    most = std::max(most, glm::length(bus->position() - from));
  }
  Measured(std::string("drift over 10 s on a 10 % slope, ") + GetParam().name, most * 100, "cm");
  EXPECT_LT(most, 0.03f);
  EXPECT_TRUE(vc->holding);
  EXPECT_EQ(vc->groundedWheels, 4);

  // Let go: it rolls down, so the slope is real.
  in->handbrake = 0;
  // Whichever way the bus faces, downhill is -z. Rolling freely at about 1 m/s² it would cover
  // some 4.4 m in these 3 s, so 1 m allows for a lot of resistance.
  Step(150);
  EXPECT_LT(bus->position().z, from.z - 1.0f);
}

TEST_F(BusDrive, AHeldBusPutSomewhereElseStaysWhereItWasPut) {
  Ground();
  MakeBus();
  in->handbrake = 1;
  Step(50);
  ASSERT_TRUE(vc->holding);
  // The move happens while the hold is active. A hold still tied to the old spot would drag the
  // bus away from (4, 0, 30), which the distance check would catch.
  bus->SetPosition({4, 0.02f, 30});  // as a level start puts it at its marker
  Step(100);
  EXPECT_LT(glm::length(bus->position() - Vec3(4, 0, 30)), 0.03f);
  EXPECT_TRUE(vc->holding);
}

INSTANTIATE_TEST_SUITE_P(Slopes, BusOnSlope,
                         ::testing::Values(SlopeCase{"facing uphill at 80 kN", true, 80000},
                                           SlopeCase{"facing downhill at 80 kN", false, 80000},
                                           SlopeCase{"facing uphill at 30 kN", true, 30000}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "facing uphill at 80 kN" becomes "facing_uphill_at_80_kN".
                           // The results must stay unique within the suite.
                           std::string n = info.param.name;
                           std::replace_if(
                               n.begin(), n.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
                           return n;
                         });

// Full lock at 30 km/h, both ways: the bus goes round and stays on its wheels.
class BusTurn : public VehicleTest, public ::testing::WithParamInterface<float> {};

TEST_P(BusTurn, FullLockAtThirtyStaysUpright) {
  Ground({}, {2000, 1, 2000});
  MakeBus();
  ASSERT_GT(DriveUpTo(kThirty), 0);
  in->steering = GetParam();
  float mostTilt = 0;
  int fewestGrounded = 4;
  // Starts above any speed the bus reaches, so the first sample replaces it.
  float slowest = 100;
  Cruise(kThirty, 15, [&] {
    mostTilt = std::max(mostTilt, Tilt());
    fewestGrounded = std::min(fewestGrounded, vc->groundedWheels);
    slowest = std::min(slowest, vc->speed);
  });
  // Radius from speed over yaw rate.
  const float yawRate = std::abs(rb->angularVelocity().y);
  // Radius is speed over yaw rate: 8.3 m/s at 0.5 rad/s gives 16.6 m. A bus that does not turn
  // gets 0 instead of a division by zero, and that fails the lower bound below.
  const float radius = yawRate > 0 ? vc->speed / yawRate : 0;
  Measured(GetParam() > 0 ? "30 km/h full lock right: most roll" : "30 km/h full lock left: most roll", mostTilt,
           "deg");
  Measured(GetParam() > 0 ? "30 km/h full lock right: turn radius" : "30 km/h full lock left: turn radius", radius,
           "m");
  EXPECT_LT(mostTilt, 8.0f);
  EXPECT_EQ(fewestGrounded, 4);
  EXPECT_GT(radius, 5.0f);
  EXPECT_LT(radius, 40.0f);
  // Guards the other checks: a bus that had nearly stopped would stay upright whatever its
  // suspension did.
  EXPECT_GT(slowest, 5.0f);
  // Positive steering turns right: heading towards +x.
  EXPECT_GT(rb->angularVelocity().y * GetParam(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Locks, BusTurn, ::testing::Values(1.0f, -1.0f),
                         [](const auto& info) { return std::string(info.param > 0 ? "Right" : "Left"); });

}  // namespace
}  // namespace ks::test

// The suspension's bump stop: a bus dropped onto its wheels with its body collider off (the
// game's SOS recovery lifts it 3 m and lets it pass through things for a while) lands on its
// springs instead of sinking through the road or flipping over, and in ordinary driving the
// stop never comes into play.
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {
namespace {

// Where the bus's origin sits when every spring is fully compressed: the wheel mounts are
// 0.76 m above it and a spring's shortest length plus the wheel's radius is 0.6 m.
constexpr float kOnTheStops = -0.16f;

struct DropCase {
  const char* name;
  float height;   // metres above the ride height (negative: already past the stops)
  float roll;     // degrees, about the bus's length
  float pitch;    // degrees
  float forward;  // m/s along the bus
  bool body;      // the body collider stays on
};

class BumpStopDrop : public VehicleTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(BumpStopDrop, LandsOnItsWheelsAtRideHeight) {
  const DropCase& c = GetParam();
  Ground();
  MakeBus();
  bus->Find("Collider")->SetActive(c.body);
  const Vec3 e = bus->eulerAngles();
  bus->SetPositionAndRotation(bus->position() + Vec3(0, c.height, 0), EulerToQuat({e.x + c.pitch, e.y, e.z + c.roll}));
  rb->SetVelocity(bus->forward() * c.forward);
  const float start = bus->position().y;
  float lowest = start, worstTilt = 0;
  bool stopped = false;
  for (int i = 0; i < 5 * 50; ++i) {
    Step();
    lowest = std::min(lowest, bus->position().y);
    worstTilt = std::max(worstTilt, Tilt());
    for (std::size_t w = 0; w < vc->wheelCount(); ++w) stopped = stopped || vc->wheel(w)->bottomed;
  }
  Measured(Cat("lowest point of the bus dropped ", c.name), lowest, "m");
  EXPECT_TRUE(stopped || c.height < 0.5f) << "a drop this high reaches the stops";
  EXPECT_GT(lowest, std::min(start, kOnTheStops) - 0.03f) << "never further past the stops than it began";
  EXPECT_NEAR(bus->position().y, 0.0f, 0.03f) << "back at ride height";
  EXPECT_LT(Tilt(), 1.0f);
  EXPECT_LT(worstTilt, std::max(std::abs(c.roll), std::abs(c.pitch)) + 3.0f) << "not kicked over on landing";
  EXPECT_EQ(vc->groundedWheels, 4);
  // and it drives on
  const float z = bus->position().z;
  Release();
  in->forward = 1;
  Step(3 * 50);
  EXPECT_GT(bus->position().z, z + 5);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, BumpStopDrop,
    ::testing::Values(DropCase{"3 m without its body (the SOS lift)", 3, 0, 0, 0, false},
                      DropCase{"1 m without its body", 1, 0, 0, 0, false},
                      DropCase{"8 m without its body", 8, 0, 0, 0, false},
                      DropCase{"3 m without its body, rolled 6 deg", 3, 6, 0, 0, false},
                      DropCase{"3 m without its body, nose down 4 deg", 3, 0, 4, 0, false},
                      DropCase{"3 m without its body, rolling at 8 m/s", 3, 0, 0, 8, false},
                      DropCase{"from 0.1 m past the stops, without its body", kOnTheStops - 0.1f, 0, 0, 0, false},
                      DropCase{"3 m with its body", 3, 0, 0, 0, true}),
    [](const auto& info) {
      std::string s;
      for (const char* p = info.param.name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return s;
    });

TEST_F(VehicleTest, OrdinaryDrivingNeverReachesTheBumpStops) {
  Ground();
  MakeBus();
  int bottomedSteps = 0;
  auto watch = [&] {
    for (std::size_t w = 0; w < vc->wheelCount(); ++w) bottomedSteps += vc->wheel(w)->bottomed;
  };
  in->forward = 1;
  while (vc->forwardSpeed < 50 / 3.6f && seconds() < 30) {
    Step();
    watch();
  }
  Release();
  in->handbrake = 1;  // a full stop from 50 km/h pitches the bus hardest
  for (int i = 0; i < 4 * 50; ++i) {
    Step();
    watch();
  }
  Release();
  ASSERT_GT(DriveUpTo(30 / 3.6f), 0);
  in->steering = 1;  // and full lock at town speed rolls it hardest
  Cruise(30 / 3.6f, 6, watch);
  EXPECT_EQ(bottomedSteps, 0);
}

// Without colliders a Rigidbody stands in the inertia of a one-metre cube; on springs six metres
// apart that would flip the bus within a second of landing.
TEST_F(VehicleTest, AChassisWithoutCollidersGetsTheInertiaOfABlockOverItsWheels) {
  Ground();
  MakeBus();
  const btVector3 withBody = rb->body()->getInvInertiaDiagLocal();
  bus->Find("Collider")->SetActive(false);
  Step();
  const btVector3 without = rb->body()->getInvInertiaDiagLocal();
  // The mounts span 2.1 m by 6 m, the wheels 1 m high: about 41,600, 45,500 and 6,100 kg·m².
  EXPECT_NEAR(1 / without.x(), 13500 / 12.0f * (1 + 36), 200);
  EXPECT_NEAR(1 / without.y(), 13500 / 12.0f * (2.1f * 2.1f + 36), 200);
  EXPECT_NEAR(1 / without.z(), 13500 / 12.0f * (2.1f * 2.1f + 1), 200);
  bus->Find("Collider")->SetActive(true);
  Step();
  const btVector3 again = rb->body()->getInvInertiaDiagLocal();
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(float(again[k]), float(withBody[k])) << "its own inertia, axis " << k;
}

}  // namespace
}  // namespace ks::test

// The wheels' ground: trigger zones and the vehicle's own parts are not ground; switching the
// controller, the wheels or the body off and on; bodies going away under a live vehicle.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {

// Sits on the zone and counts its trigger callbacks, to show that a zone the wheels' rays ignore
// still notices the bus.
class ZoneProbe : public Component {
  KS_COMPONENT(ZoneProbe, Component)

public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};
void ZoneProbe::Reflect(ClassBuilder<ZoneProbe>&) {}
KS_DEFINE_COMPONENT(ZoneProbe)

namespace {

class VehicleGround : public VehicleTest {
protected:
  // A static trigger box on the road from z0 to z1, `height` tall.
  Object* Zone(float z0, float z1, float height) {
    Object* zone = engine.CreateObject("BusStopZone");
    // The box stands on y = 0 because its centre is at half its height: Zone(30, 60, 4) is centred
    // at (0, 2, 45) and measures 20 x 4 x 30.
    zone->SetPosition({0, height / 2, (z0 + z1) / 2});
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({20, height, z1 - z0});
    box->SetIsTrigger(true);
    return zone;
  }
};

// A zone that swallows the whole bus, and a low pad whose top the wheels' rays cross.
class VehicleInZone : public VehicleGround, public ::testing::WithParamInterface<float> {};

TEST_P(VehicleInZone, ATriggerZoneOnTheRoadKeepsEveryWheelOnTheGround) {
  Ground();
  MakeBus();
  auto* probe = Zone(30, 60, GetParam())->AddComponent<ZoneProbe>();
  ASSERT_GT(DriveUpTo(8), 0);
  // Both start on the wrong side of the expected height near 0, so the first sample inside the
  // zone replaces them.
  float lowest = 1, highest = -1;
  int fewestGrounded = 4, stepsInside = 0;
  // 8 s at 8 m/s is about 64 m, which takes the bus through the zone and out at its far end; the
  // single exit expected below depends on that.
  Cruise(8, 8, [&] {
    const float z = bus->position().z;
    if (z < 30 || z > 60) return;
    ++stepsInside;
    fewestGrounded = std::min(fewestGrounded, vc->groundedWheels);
    lowest = std::min(lowest, bus->position().y);
    highest = std::max(highest, bus->position().y);
  });
  // Without samples the checks below would pass on their starting values. Crossing 30 m at 8 m/s
  // takes about 3.75 s, or some 187 steps, so 50 leaves plenty of room.
  ASSERT_GT(stepsInside, 50);
  EXPECT_EQ(fewestGrounded, 4);
  Measured(Cat("ride height change inside a trigger zone ", GetParam(), " m tall"), (highest - lowest) * 100, "cm");
  EXPECT_LT(highest - lowest, 0.02f);
  EXPECT_EQ(probe->enters, 1) << "the zone still sees the bus";
  EXPECT_EQ(probe->exits, 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, VehicleInZone, ::testing::Values(4.0f, 0.5f),
                         [](const auto& info) { return std::string(info.param > 1 ? "Tall" : "LowPad"); });

// Bullet's own caster stops at the zone and reports no ground; ours stands on the road.
TEST_F(VehicleGround, StockCasterLosesTheGroundInAZoneWhereOursFindsIt) {
  Object* road = Ground();
  Zone(-10, 10, 0.5f);
  // No frame runs in this test, so the new objects' poses and Bullet's bounding boxes are brought
  // up to date by hand before any ray is cast.
  world->SyncTransforms();
  world->bullet()->updateAabbs();
  // The ray is 1 m long and starts 0.8 m above the road. It crosses the zone's top at y = 0.5
  // after 0.3 of its length and the road at y = 0 after 0.8, which is the fraction expected from
  // our caster.
  const btVector3 from(0, 0.8f, 0), to(0, -0.2f, 0);

  btDefaultVehicleRaycaster stock(world->bullet());
  btVehicleRaycaster::btVehicleRaycasterResult stockHit;
  EXPECT_EQ(stock.castRay(from, to, stockHit), nullptr);

  VehicleRaycaster ours(*world->bullet(), nullptr, nullptr);
  btVehicleRaycaster::btVehicleRaycasterResult hit;
  void* got = ours.castRay(from, to, hit);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(ColliderOf(static_cast<const btCollisionObject*>(got), -1)->gameObject(), road);
  EXPECT_NEAR(float(hit.m_hitPointInWorld.y()), 0.0f, 1e-4f);
  EXPECT_NEAR(float(hit.m_distFraction), 0.8f, 1e-4f);
  EXPECT_NEAR(float(hit.m_hitNormalInWorld.y()), 1.0f, 1e-5f);
}

// Rays against big boxes are exact (Bullet's default test is off by decimetres on them).
TEST_F(VehicleGround, RaysAreExactOnAHugeGroundBox) {
  Ground(0, {3000, 1, 3000});
  world->SyncTransforms();
  world->bullet()->updateAabbs();
  VehicleRaycaster ours(*world->bullet(), nullptr, nullptr);
  float worst = 0;
  for (int i = 0; i < 400; ++i) {
    // The rays run diagonally from (-700, 500) to about (776, -657), well inside the box's half
    // width of 1500. Their start heights vary from 0.7 to 0.749 and each is 1 m long, so every one
    // crosses the top face at y = 0, at slightly different fractions.
    const btVector3 from(i * 3.7f - 700, 0.7f + 0.001f * float(i % 50), i * -2.9f + 500),
        to = from - btVector3(0, 1, 0);
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    ASSERT_NE(ours.castRay(from, to, hit), nullptr) << "ray " << i;
    worst = std::max(worst, std::abs(float(hit.m_hitPointInWorld.y())));
  }
  EXPECT_LT(worst, 1e-3f);
}

// Parts of the bus below the wheels' hard points: one on the chassis body itself, one with a
// kinematic body of its own (a part that moves by itself). Neither is ground.
struct OwnPartCase {
  const char* name;
  bool ownBody;
};

class VehicleOwnParts : public VehicleTest, public ::testing::WithParamInterface<OwnPartCase> {};

TEST_P(VehicleOwnParts, WheelRaysGoThroughTheVehiclesOwnColliders) {
  Ground();
  // Left unsettled so that the extra parts are in place before the bus takes its first step.
  MakeBus({0, 0, 0}, Quat(1, 0, 0, 0), false);
  if (GetParam().ownBody) {
    Object* skirt = engine.CreateObject("Skirt", bus);
    skirt->SetLocalPosition({0, 0.2f, 0});
    // Reaches 1.2 m to each side and 3.5 m to front and rear, so it lies under all four wheel
    // mounts (about 1.05 m and 3 m out). Its top is at 0.2 + 0.075 = 0.275 m, so a wheel standing
    // on it would lift the bus far beyond the 1 cm allowed below.
    skirt->AddComponent<BoxCollider>()->SetSize({2.4f, 0.15f, 7});
    skirt->AddComponent<Rigidbody>()->SetIsKinematic(true);
  } else {
    for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
      bus->Find(std::string("WheelColliders/") + name)->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
  }
  in->handbrake = 1;
  Step(150);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.01f) << "rests at its ride height";
  if (GetParam().ownBody) {
    EXPECT_GT(vc->raycaster()->ownHitsSkipped(), 0);
  }
  in->handbrake = 0;
  EXPECT_GT(DriveUpTo(5, 10), 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, VehicleOwnParts,
                         ::testing::Values(OwnPartCase{"OnTheChassis", false}, OwnPartCase{"WithItsOwnBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleGround, DisabledTheVehicleLeavesTheWorldAndComesBackWhenEnabled) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(8), 0);
  const float atDisable = vc->forwardSpeed;
  // DriveUpTo left the throttle fully down and nothing here clears it. That gives the check for no
  // drive its meaning, and it is also why the bus pulls away by itself once the controller is
  // enabled again.
  vc->SetEnabled(false);
  EXPECT_EQ(vc->raycastVehicle(), nullptr);
  EXPECT_EQ(vc->groundedWheels, 0);
  EXPECT_EQ(vc->speed, 0.0f) << "a disabled controller reports nothing";
  float fastest = 0;
  for (int i = 0; i < 150; ++i) {
    Step();
    // Taken from the body, because the controller's own speeds read 0 while it is disabled.
    fastest = std::max(fastest, glm::dot(rb->velocity(), bus->forward()));
  }
  EXPECT_LE(fastest, atDisable + 0.01f) << "no drive while disabled";
  EXPECT_LT(bus->position().y, -0.3f) << "no wheels: it sits on its body";
  EXPECT_EQ(vc->throttle, 0.0f);

  vc->SetEnabled(true);
  Step(100);
  ASSERT_NE(vc->raycastVehicle(), nullptr);
  // One build when the bus was made and one for enabling it again; the steps in between add none.
  EXPECT_EQ(vc->builds(), 2);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.03f) << "back on its wheels";
  const float before = vc->forwardSpeed;
  Step(100);
  EXPECT_GT(vc->forwardSpeed, before + 2) << "and drives again";
}

TEST_F(VehicleGround, DeactivatingTheWheelsParentRemovesEveryWheel) {
  Ground();
  MakeBus();
  Object* wheels = bus->Find("WheelColliders");
  wheels->SetActive(false);
  Step();
  EXPECT_EQ(vc->wheelCount(), 0u);
  // Bullet's vehicle stays, with no wheels in it, unlike with a disabled controller, where
  // raycastVehicle() is null.
  EXPECT_EQ(vc->raycastVehicle()->getNumWheels(), 0);
  Step(50);
  EXPECT_EQ(vc->groundedWheels, 0);
  wheels->SetActive(true);
  Step(100);
  EXPECT_EQ(vc->wheelCount(), 4u);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.03f);
}

// Take-off and landing as the bus does them: the body changes, the wheels' parent goes
// inactive and every kit component is switched off, then all of it back.
TEST_F(VehicleGround, PlaneModeSwitchesTheKitOffAndLandingPutsTheBusBackOnItsWheels) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(6), 0);
  std::vector<Component*> kit{vc,
                              in,
                              bus->GetComponent<VehicleEngineAudio>(),
                              bus->GetComponent<VehicleDamage>(),
                              bus->GetComponent<TyreEffects>(),
                              bus->GetComponent<RigidbodyPause>()};
  Object* wheels = bus->Find("WheelColliders");
  rb->SetMass(1);
  rb->SetDrag(1);
  rb->SetAngularDrag(1);
  rb->SetCollisionDetection(CollisionDetection::Continuous);
  rb->SetUseGravity(false);
  for (Component* c : kit) c->SetEnabled(false);
  wheels->SetActive(false);
  // Full throttle on a switched-off input must not reach the wheels or bring the vehicle back.
  in->forward = 1;
  rb->AddForce({0, 20, 0}, ForceMode::VelocityChange);  // climbs away as the flight engine would push it
  Step(100);
  EXPECT_EQ(vc->raycastVehicle(), nullptr);
  EXPECT_GT(bus->position().y, 3.0f);
  EXPECT_TRUE(std::isfinite(bus->position().x));

  // Every body setting changed for the flight is put back before the wheels and the kit return, so
  // the vehicle starts again on the bus's real mass and with gravity.
  rb->SetMass(13500);
  rb->SetDrag(0);
  rb->SetAngularDrag(0);
  rb->SetCollisionDetection(CollisionDetection::Discrete);
  rb->SetUseGravity(true);
  wheels->SetActive(true);
  for (Component* c : kit) c->SetEnabled(true);
  in->forward = 0;
  in->handbrake = 1;
  // 8 s, long enough to fall back to the road and come to rest on the springs.
  Step(400);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.03f);
  EXPECT_LT(Tilt(), 2.0f);
  EXPECT_TRUE(vc->holding);
}

TEST_F(VehicleGround, ADisabledInputComponentCountsAsNoInput) {
  Ground();
  MakeBus();
  in->forward = 1;
  in->steering = 1;
  // Both inputs stay at 1 while the component is off, so enabling it again is enough to drive,
  // without writing them anew.
  in->SetEnabled(false);
  Step(100);
  EXPECT_LT(vc->speed, 0.01f);
  EXPECT_EQ(vc->steerAngle, 0.0f);
  in->SetEnabled(true);
  Step(100);
  EXPECT_GT(vc->forwardSpeed, 1.0f);
}

TEST_F(VehicleGround, AKinematicBodyIsLeftAloneAndDrivesAgainAfterwards) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(5), 0);
  // The throttle is still down from DriveUpTo, so a controller that kept pushing would show up as
  // movement, and the bus drives on once the body is dynamic again.
  rb->SetIsKinematic(true);
  const Vec3 at = bus->position();
  for (int i = 0; i < 100; ++i) Step();
  // Bullet's own transform is read as well as the object's position, so that a NaN inside the
  // physics body cannot go unnoticed.
  const btVector3 origin = rb->body()->getWorldTransform().getOrigin();
  EXPECT_TRUE(std::isfinite(float(origin.x())) && std::isfinite(float(origin.y())) && std::isfinite(float(origin.z())));
  EXPECT_LT(glm::length(bus->position() - at), 1e-4f);
  EXPECT_EQ(vc->groundedWheels, 0);
  rb->SetIsKinematic(false);
  Step(100);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_GT(vc->forwardSpeed, 2.0f);
}

TEST_F(VehicleGround, ItsRigidbodyGoingAwayEndsTheVehicleWithOneLogLine) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(5), 0);
  Log::SetEcho(false);
  // The count below reads the stored log, so lines from building and driving the bus have to go
  // first.
  Log::Clear();
  engine.Destroy(rb);
  // The component is on its way out, so the fixture must not keep a pointer to it.
  rb = nullptr;
  Step(20);
  Log::SetEcho(true);
  EXPECT_EQ(vc->raycastVehicle(), nullptr);
  int lines = 0;
  // The comparison adds 1 for each matching line. Twenty steps without a body must still give just
  // one.
  for (const Log::Line& l : Log::Lines()) lines += l.text.find("needs an enabled Rigidbody") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // A new body makes it a vehicle again.
  rb = bus->AddComponent<Rigidbody>();
  // The new body knows nothing of the old one's settings, so mass and centre of mass are set
  // before the next step builds a vehicle on it.
  rb->SetMass(13500);
  rb->SetCenterOfMass({0, 0.9f, 0});
  Step(100);
  EXPECT_EQ(vc->groundedWheels, 4);
}

TEST_F(VehicleGround, TheBusDestroyedWhileDrivingLeavesNothingBehind) {
  Ground();
  MakeBus();
  ASSERT_GT(DriveUpTo(5), 0);
  // From here on bus, vc, in and rb must not be used: the objects behind them go with the bus.
  engine.Destroy(bus);
  Step(10);  // the world steps on without the vehicle's action
  // The ground is still there, but it has a collider without a Rigidbody and is not counted.
  EXPECT_EQ(world->bodyCount(), 0u);
}

}  // namespace
}  // namespace ks::test

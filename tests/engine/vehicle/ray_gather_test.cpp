// The wheels' rays are answered from what the caster gathered under the vehicle once a step.
// A gathered ray must find exactly what the broadphase's own ray walk finds: the same object,
// the same point and normal to the last bit, the same winner where two surfaces tie.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <string>
#include <vector>

#include "engine/physics/bullet_access.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {
namespace {

class RayGather : public VehicleTest {
protected:
  Object* Box(const char* name, const Vec3& at, const Vec3& size, const Vec3& euler = {0, 0, 0}) {
    Object* o = engine.CreateObject(name);
    o->SetPositionAndRotation(at, EulerToQuat(euler));
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }

  // Kerbs, a ramp, two slabs overlapping at one height (rays there hit both at once), a zone,
  // a loose crate (in the broadphase's moving tree, with its wider bounds) and a low sphere.
  void Street() {
    Ground();
    Box("Kerb", {3, 0.075f, 0}, {1, 0.15f, 40});
    Box("Ramp", {-2, 0.1f, 4}, {3, 0.5f, 4}, {-8, 0, 0});
    Box("SlabA", {0, 0.05f, -6}, {4, 0.1f, 2});
    Box("SlabB", {0, 0.05f, -4.25f}, {4, 0.1f, 2});
    Object* zone = Box("Zone", {0, 1, 8}, {6, 2, 4});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Object* crate = Box("Crate", {1, 0.5f, -1}, {1.2f, 1, 1.2f});
    crate->AddComponent<Rigidbody>()->SetMass(20);
    Object* ball = engine.CreateObject("Ball");
    ball->SetPosition({-1.5f, 0.2f, -2});
    ball->AddComponent<SphereCollider>()->SetRadius(0.6f);
    world->SyncTransforms();
    world->bullet()->updateAabbs();
  }
};

TEST_F(RayGather, AGatheredRayFindsWhatTheBroadphaseWalkFinds) {
  Street();
  VehicleRaycaster plain(*world->bullet(), nullptr, nullptr);
  VehicleRaycaster gathered(*world->bullet(), nullptr, nullptr);
  const btVector3 lo(-4, -1, -8), hi(4, 1.5f, 10);
  gathered.Gather(lo, hi);
  int hits = 0;
  for (int i = 0; i < 600; ++i) {
    // Short rays down (and a little slanted) all over the box, some starting inside things.
    const float x = -3.9f + 7.8f * float((i * 37) % 600) / 600, z = -7.9f + 17.8f * float(i) / 600;
    const btVector3 from(x, 0.2f + 1.2f * float(i % 7) / 7, z);
    const btVector3 to = from + btVector3(0.05f * float(i % 3 - 1), -1.2f, 0.05f * float(i % 5 - 2));
    btVehicleRaycaster::btVehicleRaycasterResult a, b;
    void* want = plain.castRay(from, to, a);
    void* got = gathered.castRay(from, to, b);
    ASSERT_EQ(got, want) << "ray " << i;
    if (!want) continue;
    ++hits;
    EXPECT_EQ(a.m_distFraction, b.m_distFraction) << "ray " << i;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.m_hitPointInWorld[k], b.m_hitPointInWorld[k]) << "ray " << i;
      EXPECT_EQ(a.m_hitNormalInWorld[k], b.m_hitNormalInWorld[k]) << "ray " << i;
    }
  }
  EXPECT_GT(hits, 500);
  EXPECT_EQ(gathered.gatheredRays(), 600) << "every ray was inside the box";
  EXPECT_EQ(plain.gatheredRays(), 0);

  // Outside the box, or once forgotten, a ray goes through the broadphase.
  btVehicleRaycaster::btVehicleRaycasterResult r;
  EXPECT_NE(gathered.castRay({0, 1, 30}, {0, -1, 30}, r), nullptr);
  EXPECT_EQ(gathered.gatheredRays(), 600);
  gathered.Forget();
  EXPECT_NE(gathered.castRay({0, 1, 0}, {0, -1, 0}, r), nullptr);
  EXPECT_EQ(gathered.gatheredRays(), 600);
}

// In the vehicle every wheel's ray is answered from the ground gathered under the bus, and it
// still stands and drives on the street's kerbs and slabs.
TEST_F(RayGather, TheBusGathersItsGroundOnceAStepForAllItsWheels) {
  Street();
  MakeBus({0, 0, -20});
  const long before = vc->raycaster()->gatheredRays();
  Step(10);
  EXPECT_EQ(vc->raycaster()->gatheredRays() - before, 40);
  EXPECT_EQ(vc->groundedWheels, 4);
  ASSERT_GT(DriveUpTo(4), 0);
}

}  // namespace
}  // namespace ks::test

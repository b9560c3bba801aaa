// Ray casts: distances, tags, triggers, layers, rays from inside a collider, compound
// children, what changed since the last step, and rays that are not valid.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace ks::test {
namespace {

// Three static boxes shared by the ray tests. The constructor steps once so that they are in the
// world before a test changes anything.
class Rays : public PhysicsTest {
protected:
  Rays() {
    terrain = Box("Terrain", {0, -0.5f, 0}, {200, 1, 200});  // top face at y = 0
    terrain->SetTag("Terrain");
    // Spans x 15..25 and y 0..20, so it stands on the terrain.
    building = Box("Building", {20, 10, 0}, {10, 20, 10});
    building->SetTag("Building");
    // Gets no tag, so the table expects "Untagged" when a ray hits it.
    zone = Box("FlightZone", {0, 5, 0}, {10, 2, 10}, true);  // y 4..6
    Step();
  }
  Object* terrain;
  Object* building;
  Object* zone;
};

// One row of the table: a ray and the closest hit it should give. The distance is not checked when
// the tag is null.
struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  bool hitTriggers;
  const char* tag;  // nullptr: no hit
  float distance;
};

class RayTable : public Rays, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTable, ClosestHit) {
  const RayCase& tc = GetParam();
  RaycastHit hit;
  const bool got = world->Raycast(tc.origin, tc.direction, tc.maxDistance, &hit, tc.hitTriggers);
  if (!tc.tag) {
    EXPECT_FALSE(got);
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.tag(), tc.tag);
  EXPECT_NEAR(hit.distance, tc.distance, 1e-3f);
  // The direction is normalized because distances are in metres, not in multiples of the vector:
  // the row with length 7 still expects 100.
  EXPECT_NEAR(glm::length(hit.point - (tc.origin + glm::normalize(tc.direction) * tc.distance)), 0, 1e-3f);
  EXPECT_NEAR(glm::length(hit.normal), 1, 1e-4f);
  EXPECT_LT(glm::dot(hit.normal, tc.direction), 0) << "the normal faces the ray";
  EXPECT_EQ(hit.collider, hit.object->GetComponent<Collider>());
}

const float kInf = std::numeric_limits<float>::infinity();

// Expected distances follow from the boxes' faces. Sideways starts at x = 0 and meets the
// building's near face at 20 - 5 = 15. Down from y = 10, the zone's top at y = 6 gives 4 when
// triggers count, and the terrain gives 10 when they don't. TooShort stops 1 m above the ground.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayTable,
    ::testing::Values(
        RayCase{"StraightDown", {0, 100, 0}, {0, -1, 0}, 1000, false, "Terrain", 100},
        RayCase{"LongDirectionVector", {0, 100, 0}, {0, -7, 0}, kInf, false, "Terrain", 100},
        RayCase{"TooShort", {0, 100, 0}, {0, -1, 0}, 99, false, nullptr, 0},
        RayCase{"ThroughTheZoneSkipsIt", {0, 10, 0}, {0, -1, 0}, 100, false, "Terrain", 10},
        RayCase{"ThroughTheZoneWhenAsked", {0, 10, 0}, {0, -1, 0}, 100, true, "Untagged", 4},
        RayCase{"Sideways", {0, 10, 0}, {1, 0, 0}, 100, false, "Building", 15},
        // The flight engine's landing check starts inside the bus; inside the building here.
        RayCase{"FromInsideAColliderSkipsIt", {20, 10, 0}, {0, -1, 0}, 100, false, "Terrain", 10},
        RayCase{"IntoTheSky", {0, 10, 0}, {0, 1, 0}, kInf, false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rays, LayerMaskAndIgnoredBody) {
  terrain->GetComponent<Collider>()->SetLayer(8);
  RayQuery q;
  q.origin = {0, 10, 0};
  q.direction = {0, -1, 0};
  // Every layer but the terrain's. The zone also lies on this ray, so finding nothing relies on
  // the query passing over triggers by default.
  q.layerMask = ~(1u << 8);
  EXPECT_FALSE(world->Raycast(q, nullptr));
  q.layerMask = 1u << 8;
  EXPECT_TRUE(world->Raycast(q, nullptr));

  // Its top is at y = 4, between the ray's start and the terrain, so it is the closest hit until
  // its body is ignored.
  Object* bus = Box("Bus", {0, 3, 0}, {2, 2, 2});
  Rigidbody* rb = Body(bus);
  RaycastHit hit;
  q.layerMask = kAllLayers;
  ASSERT_TRUE(world->Raycast(q, &hit));
  EXPECT_EQ(hit.object, bus) << "joined at the query, before any step";
  EXPECT_EQ(hit.rigidbody, rb);
  q.ignore = rb;
  ASSERT_TRUE(world->Raycast(q, &hit));
  EXPECT_EQ(hit.object, terrain);
}

// The body's object has no collider of its own; two child boxes carry the shape. A hit must name
// the child that was struck, while the rigidbody and the root lead back to the bus. No step runs
// before the rays, so the query itself has to take the new parts in.
TEST_F(Rays, HitsTheChildOfACompoundBody) {
  Object* bus = engine.CreateObject("PlayerBus");
  bus->SetTag("Player");
  bus->SetPosition({-30, 2, 0});
  Rigidbody* rb = Body(bus);
  Object* front = Box("Front", {0, 0, 3}, {2, 2, 2}, false, bus);
  Object* back = Box("Back", {0, 0, -3}, {2, 2, 2}, false, bus);
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({-30, 10, -3}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.object, back);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.object->root()->tag(), "Player");
  ASSERT_TRUE(world->Raycast({-30, 10, 3}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.object, front);
  // The bus is at y = 2 and the box reaches 1 m above it, so the ray travels 10 - 3 = 7.
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
}

TEST_F(Rays, SeesWhatMovedSinceTheLastStep) {
  building->SetPosition({0, 50, 0});  // a static collider moved by code
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 100, 0}, {0, -1, 0}, 200, &hit));
  EXPECT_EQ(hit.object, building);
  // The building is 20 m tall, so its top is at 50 + 10 = 60, and 100 - 60 = 40.
  EXPECT_NEAR(hit.distance, 40.0f, 1e-3f);

  // A falling body: its bounds after the step, not before it.
  Object* crate = Box("Crate", {50, 10, 0}, {1, 1, 1});
  Rigidbody* rb = Body(crate);
  Step();
  // At 0.02 s a step, 100 m/s takes the crate from y = 10 to about 8. Stale bounds would put its
  // top 2 m too high.
  rb->SetVelocity({0, -100, 0});
  Step();  // moved 2 m down in that step
  ASSERT_TRUE(world->Raycast({50, 20, 0}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.object, crate);
  // Worked out from the crate's current position, so the check doesn't depend on the exact
  // distance it fell.
  EXPECT_NEAR(hit.distance, 20 - (crate->position().y + 0.5f), 1e-3f);

  // No step follows: the query must already leave the inactive crate out and reach the terrain
  // below.
  crate->SetActive(false);
  ASSERT_TRUE(world->Raycast({50, 20, 0}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.object, terrain);
}

TEST_F(Rays, InvalidRaysHitNothing) {
  // Keeps the expected messages from being echoed; the log can still be searched for them below.
  Log::SetEcho(false);
  const float nan = std::nanf("");
  RaycastHit hit;
  // A value no real hit can have, so any write to the result shows up.
  hit.distance = -1;
  // In turn: an origin that isn't a number, a direction without length, a negative range and a
  // range that isn't a number. An infinite range is valid, as the table above uses it.
  EXPECT_FALSE(world->Raycast({nan, 10, 0}, {0, -1, 0}, 100, &hit));
  EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, 0, 0}, 100, &hit));
  EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, -1, 0}, -5, &hit));
  EXPECT_FALSE(world->Raycast({0, 10, 0}, {0, -1, 0}, nan, &hit));
  Log::SetEcho(true);
  EXPECT_EQ(hit.distance, -1) << "left untouched";
  EXPECT_TRUE(Log::Contains("Raycast: a ray needs a finite origin"));
}

// Casts through the engine instead of the fixture's world pointer. An engine without the physics
// module must report no hit rather than fail.
TEST_F(Rays, ThroughTheEngine) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(engine, {0, 10, 0}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.tag(), "Terrain");
  Engine bare;  // no physics module
  EXPECT_FALSE(Physics::Raycast(bare, {0, 10, 0}, {0, -1, 0}, 100, &hit));
}

}  // namespace
}  // namespace ks::test

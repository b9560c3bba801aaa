// Traffic halts while the bus or another car's rear is in front of it and moves on once all
// of it has gone; walkers loop through their waypoints on the navigation mesh.
#include <cmath>

#include "engine/anim/path_tween.h"
#include "engine/nav/navigation.h"
#include "game/world/npc_move.h"
#include "game/world/vehicles_ai.h"
#include "tests/game/world/world_fixture.h"

namespace ks::worldtest {
namespace {

// A car driving along +x at 5 m/s, with a 2 m trigger box 3 m ahead of its centre.
class TrafficTest : public WorldTest {
protected:
  void SetUp() override {
    car = engine.CreateObject("TrafficCar");
    Kinematic(car);
    tween = car->AddComponent<PathTween>();
    tween->points = {{200, 0, 0}};
    tween->speed = 5;
    tween->loop = false;
    ai = car->AddComponent<VehiclesAI>();
    Box("Front", {0, 0, 3}, {2, 2, 2}, /*trigger=*/true, car);
    Box("Body", {0, 0, 0}, {2, 2, 4}, false, car);
    Step();
  }
  float x() const { return car->position().x; }

  Object* car = nullptr;
  PathTween* tween = nullptr;
  VehiclesAI* ai = nullptr;
};

TEST_F(TrafficTest, HaltsWhileTheBusIsAheadAndMovesOnWhenItLeaves) {
  Object* bus = Bus({12, 0, 0});  // its base spans x 11..13; the trigger reaches it at car x 7
  Step(100);
  EXPECT_FALSE(tween->enabled());
  const float stopped = x();
  EXPECT_NEAR(stopped, 7, 0.2f);
  Step(100);
  EXPECT_EQ(x(), stopped) << "halted for as long as the bus stays";

  Place(bus, {12, 0, 40});
  Step();
  EXPECT_TRUE(tween->enabled());
  Step(10);
  EXPECT_GT(x(), stopped + 0.5f);
}

TEST_F(TrafficTest, AnotherCarsRearHaltsItButNotItsFront) {
  Object* other = engine.CreateObject("CarAhead");
  other->SetPosition({12, 0, 0});
  Box("CarBack", {0, 0, 0}, {2, 2, 2}, false, other)->SetTag("CarBack");
  Step(100);
  EXPECT_FALSE(tween->enabled());
  engine.Destroy(other);
  Step();
  EXPECT_TRUE(tween->enabled()) << "a rear that is destroyed has left the trigger";

  Object* lamp = Box("LampPost", {20, 0, 0}, {1, 4, 1});
  Step(400);
  EXPECT_TRUE(tween->enabled());
  EXPECT_GT(x(), lamp->position().x) << "untagged things are driven through";
}

TEST_F(TrafficTest, StaysHaltedUntilTheLastPartOfTheBusHasLeft) {
  // The bus is a compound: its base and a trailer box 3 m behind it, each reported alone.
  Object* bus = Bus({12, 0, 0});
  Box("Trailer", {3, 0, 0}, {2, 2, 2}, false, bus);
  Step(100);
  ASSERT_FALSE(tween->enabled());
  EXPECT_EQ(ai->blockerCount(), 1u);
  const float stopped = x();

  // Backing towards the car: the trailer side comes in too, then the base leaves.
  Place(bus, {8.5f, 0, 0});
  Step(2);
  EXPECT_EQ(ai->blockerCount(), 2u);
  Place(bus, {6.5f, 0, 0});  // base x 5.5..7.5 is clear of the trigger (x 9..11), trailer 8.5..10.5 is in
  Step(2);
  EXPECT_EQ(ai->blockerCount(), 1u);
  EXPECT_FALSE(tween->enabled());
  EXPECT_EQ(x(), stopped);

  Place(bus, {6.5f, 0, 40});
  Step();
  EXPECT_EQ(ai->blockerCount(), 0u);
  EXPECT_TRUE(tween->enabled());
}

// ---- walkers -------------------------------------------------------------------------------

class WalkerTest : public WorldTest {
protected:
  void SetUp() override {
    NavGeometry g;
    g.AddQuad({0, 0, 0}, 40, 40);
    std::string error;
    std::shared_ptr<const NavMesh> mesh = NavMesh::Build(g, NavBuildSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;
    engine.AddModule(std::make_unique<NavigationSystem>(engine)).SetMesh(mesh);
  }
  Object* Point(const std::string& name, const Vec3& p) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(p);
    return o;
  }
  // The walker's positions at each arrival, for `seconds` of 1/60 s frames.
  std::vector<Vec3> Arrivals(NavMeshAgent* agent, float seconds) {
    std::vector<Vec3> out;
    bool was = false;
    for (int f = 0; f < int(seconds * 60); ++f) {
      engine.Frame(1.0 / 60);
      const bool now = agent->remainingDistance() == 0;
      const Vec3 p = agent->gameObject()->position();
      // Arriving again where it already stands is the same arrival.
      if (now && !was && (out.empty() || glm::distance(out.back(), p) > 0.5f)) out.push_back(p);
      was = now;
    }
    return out;
  }
};

TEST_F(WalkerTest, LoopsThroughTheWaypointsInOrder) {
  Object* a = Point("A", {-10, 0, 0});
  Object* b = Point("B", {10, 0, 0});
  Object* c = Point("C", {0, 0, 10});
  Object* walker = engine.CreateObject("Walker");
  walker->SetPosition({-10, 0, -10});
  auto* agent = walker->AddComponent<NavMeshAgent>();
  agent->speed = 10;
  agent->acceleration = 100;
  auto* npc = walker->AddComponent<NPCmove>();
  npc->Agent = agent;
  npc->Positions = {a, b, c};

  const std::vector<Vec3> at = Arrivals(agent, 20);
  // A (targeted twice at the start, the second time on arrival), B, C, A, B, ...
  const std::vector<Object*> expected = {a, b, c, a, b, c};
  ASSERT_GE(at.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(at[k].x, expected[k]->position().x, 0.3f) << "arrival " << k;
    EXPECT_NEAR(at[k].z, expected[k]->position().z, 0.3f) << "arrival " << k;
  }
  EXPECT_GE(npc->i, 1);
  EXPECT_LE(npc->i, 3);
}

TEST_F(WalkerTest, OneWaypointIsReturnedToAndABadIndexStartsOver) {
  Object* a = Point("A", {5, 0, 5});
  Object* walker = engine.CreateObject("Walker");
  walker->SetPosition({-5, 0, -5});
  auto* agent = walker->AddComponent<NavMeshAgent>();
  agent->speed = 10;
  agent->acceleration = 100;
  auto* npc = walker->AddComponent<NPCmove>();
  npc->Agent = agent;
  npc->Positions = {a};
  Arrivals(agent, 4);
  EXPECT_NEAR(walker->position().x, 5, 0.3f);
  EXPECT_EQ(npc->i, 1);

  // Pushed away, it goes back there; an index past the list is taken as the start of it.
  npc->i = 7;
  agent->Warp({-5, 0, -5});
  agent->SetDestination({-5, 0, 5});
  Arrivals(agent, 6);
  EXPECT_NEAR(walker->position().x, 5, 0.3f);
  EXPECT_NEAR(walker->position().z, 5, 0.3f);
  EXPECT_EQ(npc->i, 1);
}

}  // namespace
}  // namespace ks::worldtest

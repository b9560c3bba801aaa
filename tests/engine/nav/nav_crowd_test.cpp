// Agents on the mesh: they arrive (remaining distance exactly 0), keep to their speed, say
// when a destination is out of reach, and survive stale ids and odd time steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/nav/nav_crowd.h"
#include "tests/engine/nav/nav_test_world.h"

namespace ks {
namespace {

// Simulated time step of 60 frames a second. The tests add it up themselves, so their limits are
// in simulated seconds and don't depend on how fast the machine runs.
constexpr float kFrame = 1.0f / 60.0f;
// The value RemainingDistance must give while there is no usable path. Tests compare with it
// exactly, since a large finite number would pass the isfinite check that walkers rely on.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The mesh is baked once and shared by the suite, while SetUp makes a new crowd for each test.
// Agents, ids and speeds therefore can't leak from one test into the next.
class NavCrowdTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string error;
    // release() gives up the owning pointer, so the static member owns the mesh until
    // TearDownTestSuite deletes it.
    mesh_ = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error).release();
    ASSERT_NE(mesh_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  void SetUp() override {
    std::string error;
    crowd_ = NavCrowd::Create(*mesh_, &error);
    ASSERT_NE(crowd_, nullptr) << error;
  }
  // Steps frames until the agent has arrived; returns the time taken, or -1.
  float RunUntilArrived(int id, float limit, float* maxSpeed = nullptr) {
    for (float t = 0; t < limit; t += kFrame) {
      crowd_->Update(kFrame);
      // Only ever raises the caller's value, so the caller must zero it before a new measurement.
      // It is read before the arrival check so that the last frame counts too.
      if (maxSpeed) *maxSpeed = std::max(*maxSpeed, glm::length(crowd_->Velocity(id)));
      // The frame has already been simulated, hence t + kFrame. Arriving in the very first frame
      // gives 1/60 rather than 0, which lets callers test for success with "> 0".
      if (crowd_->RemainingDistance(id) == 0) return t + kFrame;
    }
    return -1;
  }
  static NavMesh* mesh_;
  std::unique_ptr<NavCrowd> crowd_;
};
NavMesh* NavCrowdTest::mesh_ = nullptr;

TEST_F(NavCrowdTest, AgentWalksAroundTheObstacleAtItsSpeedAndArrives) {
  // The straight line between these points runs through the origin, the middle of the obstacle, so
  // the agent can't succeed by walking straight.
  const Vec3 start{-15, 0, 1}, goal{15, 0, -1};
  NavCrowd::AgentParams params;
  params.speed = 3;
  const int id = crowd_->AddAgent(start, params);
  ASSERT_GE(id, 0);
  EXPECT_FALSE(crowd_->HasPath(id));
  EXPECT_EQ(crowd_->RemainingDistance(id), kInf) << "no destination yet";

  ASSERT_TRUE(crowd_->SetDestination(id, goal));
  // SetDestination only files a request, and the next Update answers it. Until then the distance
  // must read infinite, not 0, or a caller would take the new walk as finished.
  EXPECT_TRUE(crowd_->PathPending(id));
  EXPECT_EQ(crowd_->RemainingDistance(id), kInf);
  crowd_->Update(kFrame);
  EXPECT_FALSE(crowd_->PathPending(id));
  EXPECT_TRUE(crowd_->HasPath(id));
  EXPECT_TRUE(crowd_->PathComplete(id));
  const float pathLength = mesh_->CalculatePath(start, goal).Length();
  // The 10% tolerance leaves room for the frame already walked (3 m/s * 1/60 s = 0.05 m) and for
  // the crowd measuring its route differently from CalculatePath.
  EXPECT_NEAR(crowd_->RemainingDistance(id), pathLength, 0.1f * pathLength)
      << "remaining distance follows the path, not the straight line";

  float maxSpeed = 0, lastRemaining = crowd_->RemainingDistance(id);
  float time = -1;
  // time doubles as the loop flag: it stays -1 until the distance is first exactly 0. After 30
  // simulated seconds the loop gives up and the assertion below it fails.
  for (float t = 0; t < 30 && time < 0; t += kFrame) {
    crowd_->Update(kFrame);
    maxSpeed = std::max(maxSpeed, glm::length(crowd_->Velocity(id)));
    const Vec3 p = crowd_->Position(id);
    // Checks the agent's centre against the bare box, without adding its radius. It is fatal
    // because an agent inside the box would otherwise report again every frame.
    ASSERT_FALSE(std::abs(p.x) < navtest::kObstacleHalf && std::abs(p.z) < navtest::kObstacleHalf)
        << "walked through the obstacle at t = " << t;
    const float r = crowd_->RemainingDistance(id);
    ASSERT_TRUE(std::isfinite(r));
    // Compares with the previous frame, not with the start. The slack of 0.05 m equals one frame's
    // walk at 3 m/s, so small steering wobbles pass but a jump in the distance doesn't.
    EXPECT_LE(r, lastRemaining + 0.05f) << "remaining distance grew at t = " << t;
    lastRemaining = r;
    if (r == 0) time = t + kFrame;
  }
  ASSERT_GT(time, 0) << "never arrived";
  EXPECT_LE(maxSpeed, params.speed * 1.02f);
  // Brackets the walking time. A 33 m path at 3 m/s, for example, must take between 11 and 14 s;
  // the 3 s on top pay for speeding up, turning and braking.
  EXPECT_GE(time, pathLength / params.speed) << "faster than its speed allows";
  EXPECT_LE(time, pathLength / params.speed + 3.0f) << "far slower than its speed";
  EXPECT_LT(navtest::Flat(crowd_->Position(id), goal), 0.15f);
  EXPECT_TRUE(crowd_->Arrived(id));
  EXPECT_TRUE(crowd_->HasPath(id));
  EXPECT_TRUE(crowd_->PathComplete(id));

  // Arrived means stopped: it stays put and keeps reporting 0.
  const Vec3 there = crowd_->Position(id);
  // Two simulated seconds, long enough for a slow drift or a restarted walk to show.
  for (int i = 0; i < 120; ++i) crowd_->Update(kFrame);
  EXPECT_EQ(crowd_->RemainingDistance(id), 0);
  EXPECT_LT(glm::distance(crowd_->Position(id), there), 0.05f);
  EXPECT_LT(glm::length(crowd_->Velocity(id)), 0.01f);
}

TEST_F(NavCrowdTest, StoppingDistanceEndsTheWalkEarly) {
  NavCrowd::AgentParams params;
  params.stoppingDistance = 2;
  const Vec3 goal{10, 0, -15};
  const int id = crowd_->AddAgent({-15, 0, -15}, params);
  ASSERT_TRUE(crowd_->SetDestination(id, goal));
  ASSERT_GT(RunUntilArrived(id, 20), 0);
  for (int i = 0; i < 120; ++i) crowd_->Update(kFrame);  // let it brake
  // Measured from the real goal only after the agent has come to rest, because arrival may be
  // reported while it is still moving.
  const float left = navtest::Flat(crowd_->Position(id), goal);
  EXPECT_LE(left, params.stoppingDistance + 0.01f);
  // Together with the line before, this allows a rest position 1.7 to 2.01 m from the goal.
  // Stopping too early fails the upper bound, braking too late the lower one.
  EXPECT_GE(left, params.stoppingDistance - 0.3f) << "braked late and overran its stopping distance";
  EXPECT_EQ(crowd_->RemainingDistance(id), 0);
}

TEST_F(NavCrowdTest, WaypointLoopAdvancesOnlyOnArrival) {
  // The pattern a looping walker uses: act only when the remaining distance is finite,
  // the path complete and the distance exactly 0. A stale 0 right after a new destination
  // would skip a waypoint.
  const Vec3 waypoints[] = {{-15, 0, -15}, {15, 0, -15}, {15, 0, 15}};
  // Starts at the corner of the square that is not a waypoint, so even the first leg is a real
  // walk.
  const int id = crowd_->AddAgent({-15, 0, 15}, {});
  int next = 0;
  std::vector<int> visited;
  crowd_->SetDestination(id, waypoints[next]);
  for (float t = 0; t < 60 && visited.size() < 5; t += kFrame) {
    crowd_->Update(kFrame);
    const float r = crowd_->RemainingDistance(id);
    if (std::isfinite(r) && crowd_->PathComplete(id) && r == 0) {
      // Catches a waypoint ticked off too early: a stale 0 would advance next while the agent
      // still stood near the previous corner.
      EXPECT_LT(navtest::Flat(crowd_->Position(id), waypoints[next]), 0.15f);
      visited.push_back(next);
      next = (next + 1) % 3;
      crowd_->SetDestination(id, waypoints[next]);
      EXPECT_EQ(crowd_->RemainingDistance(id), kInf) << "a new destination forgets the old arrival";
    }
  }
  // Five visits are one full lap and two more, so the wrap from 2 back to 0, (2 + 1) % 3, is
  // covered as well.
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(NavCrowdTest, UnreachableDestinations) {
  // The island: the agent walks to the nearest edge and arrives there on a partial path.
  const int toIsland = crowd_->AddAgent({0, 0, -15}, {});
  // The island has mesh of its own, so the request is accepted. That it can't be reached shows
  // only later, in PathComplete.
  ASSERT_TRUE(crowd_->SetDestination(toIsland, navtest::kIslandCenter));
  ASSERT_GT(RunUntilArrived(toIsland, 30), 0);
  EXPECT_TRUE(crowd_->HasPath(toIsland));
  EXPECT_FALSE(crowd_->PathComplete(toIsland));
  // The main floor ends at x = 20, and the walkable area stops one agent radius short of that
  // edge.
  EXPECT_NEAR(crowd_->Position(toIsland).x, 20 - mesh_->AgentRadius(), 0.3f);
  // It stays there: DetourCrowd's periodic replans of a partial path do not restart it.
  for (int i = 0; i < 300; ++i) {
    // 300 frames are 5 simulated seconds. The checks run inside the loop because a restart lasting
    // a few frames would be missed by looking only at the end.
    crowd_->Update(kFrame);
    ASSERT_EQ(crowd_->RemainingDistance(toIsland), 0) << "frame " << i;
    ASSERT_FALSE(crowd_->PathPending(toIsland));
  }

  // Off the mesh entirely: no path at all.
  const int lost = crowd_->AddAgent({-15, 0, 15}, {});
  // 80 m up there is no mesh near enough, so the call itself fails. The Update after it shows that
  // the refused request leaves nothing pending.
  EXPECT_FALSE(crowd_->SetDestination(lost, {0, 80, 0}));
  crowd_->Update(kFrame);
  EXPECT_FALSE(crowd_->PathPending(lost));
  EXPECT_FALSE(crowd_->HasPath(lost));
  EXPECT_FALSE(crowd_->PathComplete(lost));
  EXPECT_EQ(crowd_->RemainingDistance(lost), kInf);
}

TEST_F(NavCrowdTest, SpeedChangesTakeEffect) {
  const int id = crowd_->AddAgent({-15, 0, -18}, {});
  crowd_->SetDestination(id, {15, 0, -18});
  crowd_->SetSpeed(id, 1);
  float maxSpeed = 0;
  // The leg is 30 m, so at 1 m/s it takes about 30 s. Arriving in under 29 s would mean the agent
  // kept its default speed.
  ASSERT_GT(RunUntilArrived(id, 40, &maxSpeed), 30 / 1.0f - 1.0f);
  EXPECT_LE(maxSpeed, 1.02f);
  crowd_->SetSpeed(id, -3);  // refused
  crowd_->SetDestination(id, {-15, 0, -18});
  // RunUntilArrived only raises this value, so without the reset the way back would be judged by
  // the peak of the way out.
  maxSpeed = 0;
  ASSERT_GT(RunUntilArrived(id, 40, &maxSpeed), 0);
  // A refused speed must leave the old one in force: the agent still walks, and still at 1 m/s.
  EXPECT_LE(maxSpeed, 1.02f);
}

TEST_F(NavCrowdTest, WarpMovesAtOnceAndDropsThePath) {
  const int id = crowd_->AddAgent({-15, 0, -15}, {});
  crowd_->SetDestination(id, {15, 0, 15});
  // Half a second of walking gives the agent a path and some speed for the warp to throw away.
  for (int i = 0; i < 30; ++i) crowd_->Update(kFrame);
  ASSERT_TRUE(crowd_->Warp(id, {12, 0.5f, -12}));
  EXPECT_LT(navtest::Flat(crowd_->Position(id), Vec3(12, 0, -12)), 0.3f);
  EXPECT_FALSE(crowd_->HasPath(id));
  EXPECT_EQ(crowd_->RemainingDistance(id), kInf);
  crowd_->Update(kFrame);
  // One more frame shows that neither the old velocity nor the old path pulls the agent back.
  EXPECT_LT(navtest::Flat(crowd_->Position(id), Vec3(12, 0, -12)), 0.3f);
  // Off the mesh: refused, nothing moves.
  const Vec3 before = crowd_->Position(id);
  EXPECT_FALSE(crowd_->Warp(id, {200, 0, 0}));
  EXPECT_EQ(crowd_->Position(id), before);
}

TEST_F(NavCrowdTest, StaleIdsAndBadInputAreHarmless) {
  // Echo is a global switch, so it must be back on when the test ends. The checks up to that point
  // are EXPECTs, which don't return early and skip the restore.
  Log::SetEcho(false);
  const int a = crowd_->AddAgent({-15, 0, -15}, {});
  crowd_->RemoveAgent(a);
  const int b = crowd_->AddAgent({-10, 0, -15}, {});
  // The second agent may get the slot the first one left, so an id that was merely the slot number
  // would fail here.
  EXPECT_NE(a, b) << "ids are never reused";
  EXPECT_FALSE(crowd_->Valid(a));
  EXPECT_FALSE(crowd_->SetDestination(a, {0, 0, 15}));
  EXPECT_EQ(crowd_->RemainingDistance(a), kInf);
  EXPECT_EQ(crowd_->Position(a), Vec3(0));
  crowd_->RemoveAgent(a);
  crowd_->SetSpeed(a, 2);
  EXPECT_FALSE(crowd_->Warp(a, {0, 0, 15}));
  // Exactly one agent left means that removing the stale id a second time didn't remove b instead.
  EXPECT_EQ(crowd_->AgentCount(), 1);
  EXPECT_LT(navtest::Flat(crowd_->Position(b), Vec3(-10, 0, -15)), 0.3f);

  NavCrowd::AgentParams wide, negative;
  wide.radius = 5;  // wider than the crowd allows
  negative.speed = -1;
  EXPECT_EQ(crowd_->AddAgent({0, 0, 15}, wide), -1);
  EXPECT_EQ(crowd_->AddAgent({0, 0, 15}, negative), -1);
  EXPECT_EQ(crowd_->AddAgent({0, 60, 0}, {}), -1) << "not near the mesh";

  // A paused frame moves nothing; a broken time step is ignored.
  crowd_->SetDestination(b, {10, 0, -15});
  crowd_->Update(kFrame);
  // Taken after a frame with a destination set, so b has somewhere to go and a time step wrongly
  // accepted below would move it.
  const Vec3 p = crowd_->Position(b);
  crowd_->Update(0);
  crowd_->Update(std::numeric_limits<float>::quiet_NaN());
  crowd_->Update(-1);
  EXPECT_EQ(crowd_->Position(b), p);
  // A long frame is split into short steps: the agent still arrives cleanly.
  for (int i = 0; i < 40 && crowd_->RemainingDistance(b) != 0; ++i) crowd_->Update(0.333f);
  // 40 frames of 0.333 s are about 13 s for a 20 m walk. Unsplit, one such frame could carry the
  // agent past the goal.
  EXPECT_EQ(crowd_->RemainingDistance(b), 0);
  EXPECT_LT(navtest::Flat(crowd_->Position(b), Vec3(10, 0, -15)), 0.15f);
  Log::SetEcho(true);
}

TEST_F(NavCrowdTest, TwoAgentsCrossingBothArrive) {
  const int a = crowd_->AddAgent({-15, 0, 12}, {});
  // Both walk the same line, z = 12, towards each other, so without avoidance they would meet head
  // on.
  const int b = crowd_->AddAgent({15, 0, 12}, {});
  crowd_->SetDestination(a, {15, 0, 12});
  crowd_->SetDestination(b, {-15, 0, 12});
  float minGap = 1e9f;
  for (float t = 0; t < 30; t += kFrame) {
    crowd_->Update(kFrame);
    minGap = std::min(minGap, glm::distance(crowd_->Position(a), crowd_->Position(b)));
    if (crowd_->RemainingDistance(a) == 0 && crowd_->RemainingDistance(b) == 0) break;
  }
  EXPECT_EQ(crowd_->RemainingDistance(a), 0);
  EXPECT_EQ(crowd_->RemainingDistance(b), 0);
  // The gap is measured between centres over the whole walk, so one frame of overlap is enough to
  // fail.
  EXPECT_GT(minGap, 0.6f) << "they should steer around each other, not through";
}

// Walkers of a loop meeting at its corner make for one spot from both sides; each one's
// separation outweighs the other's slowed pull to the end, so neither ever reached it and
// a waypoint loop waiting for "arrived" stopped for good.
TEST_F(NavCrowdTest, TwoAgentsMakingForOneSpotBothArrive) {
  NavCrowd::AgentParams walker;
  walker.radius = 0.3f;
  walker.speed = 1.3f;
  const Vec3 spot{0, 0, 12};
  const int a = crowd_->AddAgent({-6, 0, 12}, walker);
  // Half a metre off the other's line, so the two don't meet in perfect symmetry.
  const int b = crowd_->AddAgent({6, 0, 12.5f}, walker);
  crowd_->SetDestination(a, spot);
  crowd_->SetDestination(b, spot);
  bool arrivedA = false, arrivedB = false;
  for (float t = 0; t < 20 && !(arrivedA && arrivedB); t += kFrame) {
    crowd_->Update(kFrame);
    // Latched: once an agent has arrived it counts for good, even if the other one pushes it off
    // again.
    arrivedA = arrivedA || crowd_->RemainingDistance(a) == 0;
    arrivedB = arrivedB || crowd_->RemainingDistance(b) == 0;
  }
  EXPECT_TRUE(arrivedA);
  EXPECT_TRUE(arrivedB);
  // The limit is wide because two bodies of radius 0.3 can't both stand on the spot; side by side
  // their centres are 0.6 m apart.
  for (int id : {a, b}) EXPECT_LT(glm::distance(crowd_->Position(id), spot), 2.0f) << "arrived at the spot, not anywhere";
}

TEST(NavCrowdCreate, RefusesBadSettingsAndOutlivesItsMesh) {
  std::string error;
  auto mesh = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error);
  ASSERT_NE(mesh, nullptr) << error;
  // One bad field at a time, with the error naming it, so the two refusals can't be mistaken for
  // each other.
  EXPECT_EQ(NavCrowd::Create(*mesh, NavCrowd::Settings{0, 1}, &error), nullptr);
  EXPECT_NE(error.find("maxAgents"), std::string::npos) << error;
  EXPECT_EQ(NavCrowd::Create(*mesh, NavCrowd::Settings{8, -1}, &error), nullptr);
  EXPECT_NE(error.find("maxAgentRadius"), std::string::npos) << error;

  auto crowd = NavCrowd::Create(*mesh, NavCrowd::Settings{2, 1}, &error);
  ASSERT_NE(crowd, nullptr) << error;
  const int id = crowd->AddAgent({-15, 0, -15}, {});
  crowd->SetDestination(id, {-10, 0, -15});
  mesh.reset();  // the crowd holds the mesh data
  // At most 5 simulated seconds for a walk of 5 m.
  for (int i = 0; i < 300 && crowd->RemainingDistance(id) != 0; ++i) crowd->Update(kFrame);
  EXPECT_EQ(crowd->RemainingDistance(id), 0);
  Log::SetEcho(false);
  crowd->AddAgent({-15, 0, 15}, {});
  // The crowd was made for two agents. The first is still in it and the line before added the
  // second, so a third must get -1.
  EXPECT_EQ(crowd->AddAgent({15, 0, 15}, {}), -1) << "full";
  Log::SetEcho(true);
}

}  // namespace
}  // namespace ks

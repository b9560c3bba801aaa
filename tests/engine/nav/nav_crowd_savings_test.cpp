// What the crowd leaves out or remembers between steps to stay cheap must never show: agents
// sample their way around each other only with someone near, yet still keep apart; a pool
// grown while agents walk carries each of them on as it was; the remembered length of a
// path's far part follows every change of the path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_crowd.h"
#include "tests/engine/nav/nav_test_world.h"

namespace ks {
namespace {

constexpr float kFrame = 1.0f / 50.0f;  // the physics step agents walk by

std::unique_ptr<NavCrowd> MakeCrowd(const NavMesh& mesh, NavCrowd::Settings settings = {}) {
  std::string error;
  auto crowd = NavCrowd::Create(mesh, settings, &error);
  EXPECT_NE(crowd, nullptr) << error;
  return crowd;
}

const NavMesh& Course() {
  static const std::unique_ptr<NavMesh> mesh = [] {
    std::string error;
    auto m = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error);
    EXPECT_NE(m, nullptr) << error;
    return m;
  }();
  return *mesh;
}

// ---- keeping apart ----------------------------------------------------------------------------

struct Walk {
  Vec3 from, to;
  float speed = 3.5f;
  float radius = 0.5f;
};
struct Meeting {
  const char* name;
  std::vector<Walk> walkers;
};
void PrintTo(const Meeting& m, std::ostream* os) { *os << m.name; }

// The north strip of the course (z from 6 to 19) is open floor.
const Meeting kMeetings[] = {
    {"HeadOn", {{{-15, 0, 12}, {15, 0, 12}}, {{15, 0, 12}, {-15, 0, 12}}}},
    {"FourSwapCorners",
     {{{-8, 0, 8}, {8, 0, 16}}, {{8, 0, 16}, {-8, 0, 8}}, {{-8, 0, 16}, {8, 0, 8}}, {{8, 0, 8}, {-8, 0, 16}}}},
    {"PastOneStanding", {{{-15, 0, 12}, {15, 0, 12}}, {{0, 0, 12}, {0, 0, 12}}}},
    {"Overtaking", {{{-15, 0, 12}, {15, 0, 12}, 4.0f}, {{-12, 0, 12}, {0, 0, 12}, 1.0f}}},
    // The game's pedestrians: slimmer and slower, so they notice each other later; two on one
    // line and a third across it.
    {"PedestriansCrossing",
     {{{-10, 0, 12}, {10, 0, 12}, 1.4f, 0.3f}, {{10, 0, 12}, {-10, 0, 12}, 1.4f, 0.3f}, {{0, 0, 6.5f}, {0, 0, 18}, 0.8f, 0.3f}}},
};

class NavCrowdMeetingTest : public ::testing::TestWithParam<Meeting> {};

TEST_P(NavCrowdMeetingTest, AgentsKeepApartAndArrive) {
  auto crowd = MakeCrowd(Course());
  std::vector<int> ids;
  for (const Walk& w : GetParam().walkers) {
    NavCrowd::AgentParams params;
    params.speed = w.speed;
    params.radius = w.radius;
    ids.push_back(crowd->AddAgent(w.from, params));
    ASSERT_GE(ids.back(), 0);
    ASSERT_TRUE(crowd->SetDestination(ids.back(), w.to));
  }
  float minGap = 1e9f;  // the least distance between two of them, over the sum of their radii
  bool all = false;
  for (float t = 0; t < 40 && !all; t += kFrame) {
    crowd->Update(kFrame);
    all = true;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      all = all && crowd->RemainingDistance(ids[i]) == 0;
      for (std::size_t j = i + 1; j < ids.size(); ++j) {
        const float touch = GetParam().walkers[i].radius + GetParam().walkers[j].radius;
        minGap = std::min(minGap, navtest::Flat(crowd->Position(ids[i]), crowd->Position(ids[j])) / touch);
      }
    }
  }
  EXPECT_TRUE(all) << "every agent arrives";
  // At 1 they touch; DetourCrowd's collision pass lets them press a little.
  EXPECT_GT(minGap, 0.8f) << "they steer around each other, not through";
}

INSTANTIATE_TEST_SUITE_P(Meetings, NavCrowdMeetingTest, ::testing::ValuesIn(kMeetings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a pool that grows ------------------------------------------------------------------------

TEST(NavCrowdGrowth, AgentsWalkOnThroughEachGrowthUntilTheCrowdIsFull) {
  // A city big enough that a corner-to-corner path needs DetourCrowd's path queue.
  const navtest::City city{8, 20, 8};
  std::string error;
  const auto mesh = NavMesh::Build(city.Geometry(), NavBuildSettings{}, &error);
  ASSERT_NE(mesh, nullptr) << error;
  auto crowd = MakeCrowd(*mesh, {40, 1});
  const auto road = [&](int i, int j) { return Vec3(city.Road(i), 0, city.Road(j)); };

  // The first of them is still being planned when the pool grows under it.
  std::vector<int> ids;
  ids.push_back(crowd->AddAgent(road(0, 0), {}));
  ASSERT_TRUE(crowd->SetDestination(ids[0], road(8, 8)));
  for (int k = 1; k < 12; ++k) {
    ids.push_back(crowd->AddAgent(road(k % 9, 0) + Vec3(0, 0, float(k)), {}));
    ASSERT_TRUE(crowd->SetDestination(ids.back(), road(k % 9, 1 + k / 9)));
  }
  crowd->Update(kFrame);
  ASSERT_TRUE(crowd->PathPending(ids[0])) << "a long path waits in DetourCrowd's queue";
  for (int i = 0; i < 50; ++i) crowd->Update(kFrame);

  struct Seen {
    Vec3 position, velocity, destination;
    float remaining;
    bool pending, hasPath;
  };
  const auto see = [&](int id) {
    return Seen{crowd->Position(id),         crowd->Velocity(id),    crowd->Destination(id),
                crowd->RemainingDistance(id), crowd->PathPending(id), crowd->HasPath(id)};
  };
  for (int k = 12; k < 40; ++k) {
    std::vector<Seen> before;
    for (int id : ids) before.push_back(see(id));
    ids.push_back(crowd->AddAgent(road(k % 9, 5) + Vec3(0, 0, float(k % 3)), {}));
    ASSERT_GE(ids.back(), 0) << "agent " << k;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Seen now = see(ids[i]);
      ASSERT_EQ(now.position, before[i].position) << "agent " << i << " when agent " << k << " came";
      ASSERT_EQ(now.velocity, before[i].velocity) << "agent " << i;
      ASSERT_EQ(now.destination, before[i].destination) << "agent " << i;
      ASSERT_EQ(now.remaining, before[i].remaining) << "agent " << i;
      ASSERT_EQ(now.pending, before[i].pending) << "agent " << i;
      ASSERT_EQ(now.hasPath, before[i].hasPath) << "agent " << i;
    }
    crowd->Update(kFrame);
    // Walking on along the same path at the speed it had: no restart from standing.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i].remaining < 1 || !std::isfinite(before[i].remaining)) continue;
      const float walked = glm::length(before[i].velocity) * kFrame, now = crowd->RemainingDistance(ids[i]);
      ASSERT_LT(now, before[i].remaining - 0.5f * walked) << "agent " << i << " when agent " << k << " came";
      ASSERT_GT(now, before[i].remaining - walked - 0.01f) << "agent " << i << " when agent " << k << " came";
    }
  }
  Log::SetEcho(false);
  EXPECT_EQ(crowd->AddAgent(road(2, 2), {}), -1) << "full at maxAgents";
  Log::SetEcho(true);

  bool all = false;
  for (float t = 0; t < 120 && !all; t += kFrame) {
    crowd->Update(kFrame);
    all = true;
    for (std::size_t i = 0; i < 12; ++i) all = all && crowd->RemainingDistance(ids[i]) == 0;
  }
  EXPECT_TRUE(all) << "every walker that had a destination arrives";
  EXPECT_TRUE(crowd->PathComplete(ids[0]));
  EXPECT_LT(navtest::Flat(crowd->Position(ids[0]), road(8, 8)), 0.5f);

  // Slots freed in the grown pool are used again.
  crowd->RemoveAgent(ids[5]);
  EXPECT_GE(crowd->AddAgent(road(1, 1), {}), 0);
  EXPECT_TRUE(crowd->Warp(ids[0], road(0, 0)));
}

// ---- the remaining distance -------------------------------------------------------------------

// A winding course: bars across a 60 x 24 m floor, each open at the end the previous is
// closed at, so the one way from west to east turns at every bar.
NavGeometry Serpentine() {
  NavGeometry g;
  g.AddQuad({0, 0, 0}, 60, 24);
  for (int k = 0; k < 5; ++k) {
    const float x = -20.0f + 10.0f * float(k), z = (k % 2 == 0) ? -3.0f : 3.0f;
    g.AddObstacle(NavBox{{x, 2, z}, {1, 2, 9}, 0});
  }
  return g;
}

TEST(NavCrowdRemaining, FollowsThePathThroughEveryTurnNewDestinationAndWarp) {
  std::string error;
  const auto mesh = NavMesh::Build(Serpentine(), NavBuildSettings{}, &error);
  ASSERT_NE(mesh, nullptr) << error;
  auto crowd = MakeCrowd(*mesh);
  NavCrowd::AgentParams params;
  params.speed = 6;
  const int id = crowd->AddAgent({-27, 0, 0}, params);
  ASSERT_GE(id, 0);

  // Checked against a path planned afresh from where the agent stands, each step.
  const auto walk = [&](Vec3 goal, float seconds, const char* leg) {
    ASSERT_TRUE(crowd->SetDestination(id, goal));
    int checked = 0;
    for (float t = 0; t < seconds && crowd->RemainingDistance(id) != 0; t += kFrame) {
      crowd->Update(kFrame);
      const float remaining = crowd->RemainingDistance(id);
      if (!std::isfinite(remaining) || remaining == 0) continue;
      const NavMesh::Path fresh = mesh->CalculatePath(crowd->Position(id), goal);
      ASSERT_TRUE(fresh.complete) << leg;
      ASSERT_NEAR(remaining, fresh.Length(), 0.05f + 0.01f * fresh.Length()) << leg << " at t = " << t;
      ++checked;
    }
    EXPECT_GT(checked, 10) << leg;
  };
  walk({27, 0, 0}, 4, "west to east, cut short");
  walk({-27, 0, 8}, 3, "turned back");
  ASSERT_TRUE(crowd->Warp(id, {-15, 0, -9}));
  walk({27, 0, -9}, 20, "after a warp, to the east end");
  EXPECT_EQ(crowd->RemainingDistance(id), 0) << "arrived";
}

}  // namespace
}  // namespace ks

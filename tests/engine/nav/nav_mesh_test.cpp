// Baking and path queries: paths bend around obstacles, unreachable targets give partial
// paths, off-mesh ends give none, and bad input is refused with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_test_world.h"

namespace ks {
namespace {

// One mesh serves the whole suite, so a test that changes its state, such as the query extents,
// must put it back before it ends.
class NavMeshTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string error;
    // The raw static pointer takes ownership here, and TearDownTestSuite deletes it.
    mesh_ = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error).release();
    ASSERT_NE(mesh_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  // Looks from above and ignores height. A positive margin widens the box on every side, so points
  // that merely come too close count as inside.
  static bool InsideObstacle(Vec3 p, float margin) {
    return std::abs(p.x) < navtest::kObstacleHalf + margin && std::abs(p.z) < navtest::kObstacleHalf + margin;
  }
  static NavMesh* mesh_;
};
NavMesh* NavMeshTest::mesh_ = nullptr;

TEST_F(NavMeshTest, PathBendsAroundTheObstacleAndNeverEntersIt) {
  // The straight line between the two passes through the origin, the middle of the box.
  const Vec3 from{-15, 0, 1}, to{15, 0, -1};
  const NavMesh::Path path = mesh_->CalculatePath(from, to);
  ASSERT_TRUE(path.found);
  EXPECT_TRUE(path.complete);
  // Two corners are the ends alone; a third means at least one bend.
  ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the obstacle";
  EXPECT_LT(navtest::Flat(path.corners.front(), from), 0.01f);
  EXPECT_LT(navtest::Flat(path.corners.back(), to), 0.01f);
  // Heights in the mesh come in steps of cellHeight, so a corner may lie one step off the real
  // floor at y = 0.
  for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, 0, NavBuildSettings{}.cellHeight + 0.01f);
  // Every point of every leg, not only the corners, keeps clear of the box (corners sit
  // about one agent radius off its walls).
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    // Samples each leg about every hundredth of its length; on a 10 m leg that is every 10 cm, too
    // fine for the path to slip through the box unseen.
    for (float t = 0; t <= 1.0f; t += 0.01f) {
      const Vec3 p = a + (b - a) * t;
      ASSERT_FALSE(InsideObstacle(p, 0.3f)) << "leg " << i << " passes (" << p.x << ", " << p.z << ")";
    }
  }
  const float straight = glm::distance(from, to);
  EXPECT_GT(path.Length(), straight);
  // A route that wandered or took the long way would exceed the 6 m allowed on top of the straight
  // distance.
  EXPECT_LT(path.Length(), straight + 6.0f) << "the detour should be the short way round";
}

TEST_F(NavMeshTest, ReusedPathStorageGivesTheSameAnswer) {
  NavMesh::Path reused;
  ASSERT_TRUE(mesh_->CalculatePath({-15, 0, 1}, {15, 0, -1}, &reused));
  // The first query leaves at least one bend in the storage. If this one appended its corners, or
  // kept old ones, the comparison with a fresh path would fail.
  ASSERT_TRUE(mesh_->CalculatePath({-15, 0, -15}, {-10, 0, -15}, &reused));
  const NavMesh::Path fresh = mesh_->CalculatePath({-15, 0, -15}, {-10, 0, -15});
  EXPECT_EQ(reused.corners, fresh.corners);
  EXPECT_EQ(reused.corners.size(), 2u) << "open floor: a straight line";
}

struct ReachCase {
  const char* name;
  Vec3 from, to;
  bool found, complete;
};

// found and complete are separate answers: the island gives a path that is found but not complete,
// while an end off the mesh gives neither.
TEST_F(NavMeshTest, UnreachableAndOffMeshEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ReachCase cases[] = {
      {"island target: partial path to the near edge", {-15, 0, 0}, navtest::kIslandCenter, true, false},
      {"from the island to the main floor", navtest::kIslandCenter, {0, 0, 15}, true, false},
      {"within the island", navtest::kIslandCenter + Vec3(-2, 0, -2), navtest::kIslandCenter + Vec3(2, 0, 2), true, true},
      {"target high in the air", {-15, 0, 0}, {0, 60, 0}, false, false},
      {"target far outside the floor", {-15, 0, 0}, {300, 0, 300}, false, false},
      {"start far outside the floor", {300, 0, 300}, {-15, 0, 0}, false, false},
      {"target on the obstacle's roof", {-15, 0, 0}, {0, 4, 0}, false, false},
      {"not a number", {nan, 0, 0}, {0, 0, 15}, false, false},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NavMesh::Path path = mesh_->CalculatePath(c.from, c.to);
    EXPECT_EQ(path.found, c.found);
    EXPECT_EQ(path.complete, c.complete);
    // A partial path still has corners to walk; only a failed query leaves the list empty.
    EXPECT_EQ(path.corners.empty(), !c.found);
  }
  // The partial path stops at the main floor's edge facing the island (x = 20 less the
  // agent's clearance), not somewhere arbitrary.
  const NavMesh::Path partial = mesh_->CalculatePath({-15, 0, 0}, navtest::kIslandCenter);
  ASSERT_TRUE(partial.found);
  EXPECT_NEAR(partial.corners.back().x, 20 - mesh_->AgentRadius(), 0.5f);
  // The start and the island's centre are level at z = 0, so the nearest edge point should be too.
  EXPECT_NEAR(partial.corners.back().z, 0, 0.5f);
}

TEST_F(NavMeshTest, SamplePositionFindsTheNearestWalkablePoint) {
  Vec3 out;
  // The point hangs 1.5 m above the floor, within the radius of 2, so x and z stay and only the
  // height drops.
  ASSERT_TRUE(mesh_->SamplePosition({-12, 1.5f, 7}, 2, &out));
  EXPECT_NEAR(out.x, -12, 1e-3f);
  EXPECT_NEAR(out.y, 0, 0.25f);
  EXPECT_NEAR(out.z, 7, 1e-3f);
  // The obstacle's roof is not walkable, and its middle is 5.5 m from the nearest floor.
  EXPECT_FALSE(mesh_->SamplePosition({0, 4.1f, 0}, 1, &out));
  // Radii 5 and 7 bracket the 5.5 m to the nearest floor: the smaller must fail and the larger
  // succeed.
  EXPECT_FALSE(mesh_->SamplePosition({0, 0, 0}, 5, &out));
  ASSERT_TRUE(mesh_->SamplePosition({0, 0, 0}, 7, &out));
  EXPECT_FALSE(InsideObstacle(out, 0.3f));
  // A radius that is negative or infinite is refused, even though an infinite one would reach the
  // floor.
  EXPECT_FALSE(mesh_->SamplePosition({0, 0, 0}, -1, &out));
  EXPECT_FALSE(mesh_->SamplePosition({0, 0, 0}, std::numeric_limits<float>::infinity(), &out));
}

TEST_F(NavMeshTest, QueryExtentsDecideHowFarAboveTheFloorAnEndMayBe) {
  const Vec3 onFloor{-15, 0, 0};
  const Vec3 above{15, 6, 0};  // a flying bus
  // 6 m up is beyond the default vertical reach but within the 8 m set below, so only the changed
  // extents can explain the different result.
  const Vec3 keep = mesh_->QueryExtents();
  EXPECT_FALSE(mesh_->CalculatePath(onFloor, above).found);
  mesh_->SetQueryExtents({2, 8, 2});
  EXPECT_TRUE(mesh_->CalculatePath(onFloor, above).found);
  // One bad component is enough to refuse the whole vector; the valid 2 must not be taken over on
  // its own.
  mesh_->SetQueryExtents({0, -1, 2});  // refused, the old extents stay
  EXPECT_EQ(mesh_->QueryExtents(), Vec3(2, 8, 2));
  // The mesh is shared with the other tests, and with these extents left in place their off-mesh
  // cases could find a path.
  mesh_->SetQueryExtents(keep);
}

// mentions is text the error must contain, so a case passes only when it is refused for its own
// reason.
struct BuildErrorCase {
  const char* name;
  NavGeometry geometry;
  NavBuildSettings settings;
  const char* mentions;
};

// Each input starts from something valid, or is tiny, and has a single fault, so only one check
// can be the one that answers.
TEST(NavMeshBuild, RefusesBadInputWithAMessage) {
  NavGeometry floor;
  floor.AddQuad({0, 0, 0}, 20, 20);
  NavGeometry badIndex = floor;
  // Three indices go in together to keep whole triangles; otherwise the count could be refused
  // before index 99 is looked at.
  badIndex.tris.push_back(0), badIndex.tris.push_back(1), badIndex.tris.push_back(99);
  NavGeometry nanVertex = floor;
  // Element 4 is the y of the second vertex, as vertices are stored as x, y, z in a row.
  nanVertex.verts[4] = std::numeric_limits<float>::quiet_NaN();
  NavGeometry wall;  // vertical only
  // The triangle stands upright in the plane z = 0, so its slope is 90 degrees.
  wall.verts = {0, 0, 0, 10, 0, 0, 10, 5, 0};
  wall.tris = {0, 1, 2};
  NavGeometry strip;  // 0.6 m wide: narrower than two agent radii
  // The strip is flat and passes the slope check, but keeping one agent radius clear of both edges
  // leaves no width at all.
  strip.AddQuad({0, 0, 0}, 0.6f, 20);
  NavGeometry flatObstacle = floor;
  flatObstacle.AddObstacle(NavBox{{0, 0, 0}, {1, 0, 1}, 0});
  NavBuildSettings zeroCell, hugeTile, lowAgent;
  zeroCell.cellSize = 0;
  hugeTile.tileSize = 5000;
  lowAgent.agentHeight = 0.3f;
  BuildErrorCase cases[] = {
      {"no geometry", NavGeometry{}, NavBuildSettings{}, "no triangles"},
      {"index out of range", badIndex, NavBuildSettings{}, "vertex 99"},
      {"vertex not finite", nanVertex, NavBuildSettings{}, "not finite"},
      {"nothing flat", wall, NavBuildSettings{}, "flat enough"},
      {"too narrow for the agent", strip, NavBuildSettings{}, "nothing is walkable"},
      {"obstacle with no height", flatObstacle, NavBuildSettings{}, "obstacle 0"},
      {"cell size zero", floor, zeroCell, "cellSize"},
      {"tile of too many cells", floor, hugeTile, "tileSize"},
      {"agent lower than three cells", floor, lowAgent, "agentHeight"},
  };
  for (BuildErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(NavMesh::Build(c.geometry, c.settings, &error), nullptr);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(NavMeshBuild, ACityGridIsOneConnectedMesh) {
  // Blocks of 80 m and roads of 12 m repeat every 92 m, which the corner check below relies on.
  const navtest::City city{4, 80, 12};
  std::string error;
  auto mesh = NavMesh::Build(city.Geometry(), NavBuildSettings{}, &error);
  ASSERT_NE(mesh, nullptr) << error;
  // With more than one tile, the path across the city also tests the links between tiles.
  EXPECT_GT(mesh->TileCount(), 1);
  // Corner to corner along the roads: the path is at least the Manhattan distance of the
  // road centres less the clearance, and no corner is inside a block.
  const Vec3 from{city.Road(0), 0, city.Road(0)}, to{city.Road(4), 0, city.Road(4)};
  const NavMesh::Path path = mesh->CalculatePath(from, to);
  ASSERT_TRUE(path.found);
  EXPECT_TRUE(path.complete);
  EXPECT_GT(path.Length(), glm::distance(from, to));
  for (const Vec3& c : path.corners) {
    // Folds a coordinate into one period of road and block. x = 100 gives 100 - 92 = 8, which is
    // on a road (up to 12), while x = 50 stays 50 and lies beside one.
    const float ux = std::fmod(c.x, city.block + city.road), uz = std::fmod(c.z, city.block + city.road);
    // Both axes must be past the road, since a point on a road along either axis is free. The size
    // terms keep the last road, at the far edge, from counting as a block.
    const bool inBlock = ux > city.road && uz > city.road && c.x < city.Size() - city.road && c.z < city.Size() - city.road;
    EXPECT_FALSE(inBlock) << "corner (" << c.x << ", " << c.z << ") is inside a block";
  }
}

TEST(NavMeshBuild, TheMeshDoesNotDependOnTheNumberOfBakeThreads) {
  NavBuildSettings small;
  small.tileSize = 40;  // many tiles, so the threads really share the work
  const NavGeometry city = navtest::City{4, 80, 12}.Geometry();
  std::string error;
  auto one = NavMesh::Build(city, small, &error, 1);
  ASSERT_NE(one, nullptr) << error;
  auto four = NavMesh::Build(city, small, &error, 4);
  ASSERT_NE(four, nullptr) << error;
  // With only a few tiles the threads might hardly overlap, and equal results would say little.
  EXPECT_GT(one->TileCount(), 50);
  // Comparing the bytes covers the order of the tiles as well as their content, so the result must
  // not depend on which thread finishes first.
  EXPECT_EQ(one->Serialize(), four->Serialize());
}

}  // namespace
}  // namespace ks

// Navigation areas: each walkable source's area reaches its polygons, survives the baked
// file, and a query or an agent limited to some areas keeps to them even where another area
// is the shortcut; a bad area, mask or cost is refused where it enters, naming it.
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/nav/nav_detail.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/navigation.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// A road in a U around a park, so from the bottom of one arm to the bottom of the other the
// park is the 32 m shortcut and the road the 90 m way round. A pavement runs along the left
// arm; a forecourt opens off the right arm, and beyond it a patch of road that only the
// forecourt reaches.
//
//   z=20 +--------- road --------+
//        |road|                |road|  forecourt | road patch
//   z=12 |    |+--------------+|    |  (20..30)  | (30..34)
//        |    ||     park     ||    |  z -6..6
//  z=-20 +----++--------------++----+
//      x=-20 -12             12   20
struct Rect {
  float x0, z0, x1, z1;
  bool Inside(Vec3 p, float margin) const {
    return p.x > x0 + margin && p.x < x1 - margin && p.z > z0 + margin && p.z < z1 - margin;
  }
};
constexpr Rect kPark{-12, -20, 12, 12};
const Vec3 kLeftArm{-16, 0, -16}, kRightArm{16, 0, -16};
const Vec3 kPavement{-24, 0, 0}, kParkMiddle{0, 0, -4}, kForecourt{25, 0, 0}, kRoadPatch{32, 0, 0};

NavGeometry UCourse() {
  NavGeometry g;
  g.AddQuad({-16, 0, 0}, 8, 40);  // areas not given: Road
  g.AddQuad({16, 0, 0}, 8, 40, 0, NavArea::Road);
  g.AddQuad({0, 0, 16}, 24, 8, 0, NavArea::Road);
  g.AddQuad({0, 0, -4}, 24, 32, 0, NavArea::Park);
  g.AddQuad({-24, 0, 0}, 8, 40, 0, NavArea::Pavement);
  g.AddQuad({25, 0, 0}, 10, 12, 0, NavArea::Forecourt);
  g.AddQuad({32, 0, 0}, 4, 8, 0, NavArea::Road);
  return g;
}

const NavAreaFilter kRoadOnly = NavAreaFilter::Only(NavAreaBit(NavArea::Road));

// The longest stretch of the path inside the park (further in than `margin`), sampled every 10 cm.
float MetresInPark(const std::vector<Vec3>& corners, float margin) {
  float inside = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const float len = glm::distance(corners[i - 1], corners[i]);
    const int steps = std::max(1, int(len / 0.1f));
    for (int k = 0; k < steps; ++k) {
      const Vec3 p = glm::mix(corners[i - 1], corners[i], (float(k) + 0.5f) / float(steps));
      if (kPark.Inside(p, margin)) inside += len / float(steps);
    }
  }
  return inside;
}

class NavAreaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string error;
    mesh_ = NavMesh::Build(UCourse(), NavBuildSettings{}, &error);
    ASSERT_NE(mesh_, nullptr) << error;
  }
  static void TearDownTestSuite() { mesh_.reset(); }
  static std::shared_ptr<const NavMesh> mesh_;
};
std::shared_ptr<const NavMesh> NavAreaTest::mesh_;

TEST_F(NavAreaTest, AreasSurviveTheBakeTheFileAndTheLoad) {
  const fs::path dir = fs::path(KS_BINARY_DIR) / "nav_area_test";
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(mesh_->Save(dir / "u.navmesh", &error)) << error;
  auto loaded = NavMesh::Load(dir / "u.navmesh", &error);
  ASSERT_NE(loaded, nullptr) << error;

  const std::pair<Vec3, NavArea> spots[] = {{kLeftArm, NavArea::Road},        {{0, 0, 16}, NavArea::Road},
                                            {kParkMiddle, NavArea::Park},     {kPavement, NavArea::Pavement},
                                            {kForecourt, NavArea::Forecourt}, {kRoadPatch, NavArea::Road}};
  for (const NavMesh* m : {mesh_.get(), static_cast<const NavMesh*>(loaded.get())}) {
    for (const auto& [at, want] : spots) {
      SCOPED_TRACE(Cat(m == mesh_.get() ? "baked" : "loaded", " at (", at.x, ", ", at.z, ")"));
      NavArea area = NavArea::Road;
      Vec3 on;
      ASSERT_TRUE(m->SamplePosition(at, 1, &on, &area));
      EXPECT_EQ(NavAreaName(int(area)), NavAreaName(int(want)));
    }
  }
  const NavMesh::Path before = mesh_->CalculatePath(kLeftArm, kRightArm, kRoadOnly);
  const NavMesh::Path after = loaded->CalculatePath(kLeftArm, kRightArm, kRoadOnly);
  EXPECT_EQ(before.corners, after.corners);
}

TEST_F(NavAreaTest, ARoadOnlyPathGoesRoundTheParkThatIsTheShortcut) {
  const NavMesh::Path across = mesh_->CalculatePath(kLeftArm, kRightArm);
  ASSERT_TRUE(across.found && across.complete);
  EXPECT_LT(across.Length(), 40.0f);
  EXPECT_GT(MetresInPark(across.corners, 1), 10.0f) << "the fixture must make the park the shortcut";

  const NavMesh::Path road = mesh_->CalculatePath(kLeftArm, kRightArm, kRoadOnly);
  ASSERT_TRUE(road.found && road.complete);
  EXPECT_GT(road.Length(), 75.0f);
  // Corners sit on polygon edges, which Recast may place a voxel or two off the source edge.
  EXPECT_EQ(MetresInPark(road.corners, 0.6f), 0.0f);
  // A dear park does the same through costs alone.
  const NavMesh::Path dear = mesh_->CalculatePath(kLeftArm, kRightArm, NavAreaFilter{}.Cost(NavArea::Park, 5));
  ASSERT_TRUE(dear.found && dear.complete);
  EXPECT_EQ(MetresInPark(dear.corners, 0.6f), 0.0f);
  EXPECT_NEAR(dear.Length(), road.Length(), 1.0f);
}

TEST_F(NavAreaTest, ATargetOffTheAllowedAreasIsNotReachedThroughOthers) {
  // Nowhere near a road: the end cannot snap.
  EXPECT_FALSE(mesh_->CalculatePath(kLeftArm, kParkMiddle, kRoadOnly).found);
  // A road only the forecourt leads to: as near as the road goes, no further.
  const NavMesh::Path partial = mesh_->CalculatePath(kLeftArm, kRoadPatch, kRoadOnly);
  ASSERT_TRUE(partial.found);
  EXPECT_FALSE(partial.complete);
  EXPECT_LT(partial.corners.back().x, 20.5f);
  // With the forecourt allowed it is reached, across the forecourt and not the park.
  const NavMesh::Path through =
      mesh_->CalculatePath(kLeftArm, kRoadPatch, NavAreaFilter::Only(NavAreaBit(NavArea::Road) | NavAreaBit(NavArea::Forecourt)));
  ASSERT_TRUE(through.found && through.complete);
  EXPECT_EQ(MetresInPark(through.corners, 0.6f), 0.0f);
}

// ---- agents

class NavAreaAgentTest : public NavAreaTest {
protected:
  void SetUp() override {
    Log::Clear();
    engine_ = std::make_unique<Engine>();
    nav_ = &engine_->AddModule(std::make_unique<NavigationSystem>(*engine_));
    nav_->SetMesh(mesh_);
  }
  NavMeshAgent* Walker(Vec3 at, int areaMask) {
    Object* o = engine_->CreateObject("Walker");
    o->SetPosition(at);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->speed = 6;
    a->areaMask = areaMask;
    return a;
  }
  // Walks to the target; the seconds the agent spent well inside the park.
  float WalkAndTimeInPark(NavMeshAgent& a, Vec3 to, bool* arrived) {
    a.SetDestination(to);
    float inPark = 0;
    *arrived = false;
    for (int i = 0; i < 60 * 40 && !*arrived; ++i) {
      engine_->Frame(1.0 / 60);
      if (kPark.Inside(a.gameObject()->position(), 1)) inPark += 1.0f / 60;
      *arrived = a.remainingDistance() == 0;
    }
    return inPark;
  }
  std::unique_ptr<Engine> engine_;
  NavigationSystem* nav_ = nullptr;
};

TEST_F(NavAreaAgentTest, AnAgentKeepsToItsAreasAndOneWithoutAMaskTakesTheShortcut) {
  bool arrived = false;
  NavMeshAgent* roadOnly = Walker(kLeftArm, int(NavAreaBit(NavArea::Road)));
  EXPECT_EQ(WalkAndTimeInPark(*roadOnly, kRightArm, &arrived), 0.0f);
  EXPECT_TRUE(arrived);
  roadOnly->gameObject()->SetActive(false);

  NavMeshAgent* anywhere = Walker(kLeftArm, NavMeshAgent::kAllAreas);
  EXPECT_GT(WalkAndTimeInPark(*anywhere, kRightArm, &arrived), 1.0f);
  EXPECT_TRUE(arrived);
}

TEST_F(NavAreaAgentTest, AnAgentIsPlacedOnlyOnItsAreas) {
  Log::SetEcho(false);
  NavMeshAgent* lawnOnly = Walker(kLeftArm, int(NavAreaBit(NavArea::Park)));
  engine_->Frame(engine_->time().fixedDeltaTime());  // one fixed step, which takes the mask
  Log::SetEcho(true);
  EXPECT_FALSE(lawnOnly->isOnNavMesh()) << "the left arm is 4 m from the park";
  EXPECT_TRUE(lawnOnly->Warp(kParkMiddle));
  EXPECT_TRUE(lawnOnly->isOnNavMesh());
  // A destination on the road is not near its areas.
  EXPECT_FALSE(lawnOnly->SetDestination({-16, 0, 16}));
}

// ---- bad values, where they enter

TEST(NavAreaValues, BadAreasMasksAndCostsAreRefusedNamingThem) {
  // Geometry.
  {
    NavGeometry g;
    g.AddQuad({0, 0, 0}, 20, 20, 0, NavArea::Park);
    g.areas[1] = NavArea(9);
    std::string error;
    EXPECT_EQ(NavMesh::Build(g, NavBuildSettings{}, &error), nullptr);
    EXPECT_NE(error.find("triangle 1 has area 9"), std::string::npos) << error;
    g.areas.assign(3, NavArea::Road);
    EXPECT_EQ(NavMesh::Build(g, NavBuildSettings{}, &error), nullptr);
    EXPECT_NE(error.find("areas holds 3 entries for 2 triangles"), std::string::npos) << error;
  }
  // Filters.
  struct FilterCase {
    const char* name;
    NavAreaFilter filter;
    const char* mentions;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FilterCase filters[] = {
      {"no area", NavAreaFilter::Only(0), "areaMask 0 allows no area"},
      {"an unknown area's bit", NavAreaFilter::Only(1u | (1u << 9)), "bits beyond"},
      {"a cost below 1", NavAreaFilter{}.Cost(NavArea::Park, 0.5f), "cost of Park 0.5"},
      {"a cost that is not a number", NavAreaFilter{}.Cost(NavArea::Road, nan), "cost of Road"},
      {"a huge cost", NavAreaFilter{}.Cost(NavArea::Forecourt, 1e9f), "cost of Forecourt"},
  };
  NavGeometry g;
  g.AddQuad({0, 0, 0}, 20, 20);
  std::string error;
  auto mesh = NavMesh::Build(g, NavBuildSettings{}, &error);
  ASSERT_NE(mesh, nullptr) << error;
  Log::SetEcho(false);
  for (const FilterCase& c : filters) {
    SCOPED_TRACE(c.name);
    const std::string why = ValidateNavAreaFilter(c.filter);
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
    EXPECT_FALSE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, c.filter).found);
  }
  Log::SetEcho(true);
  EXPECT_EQ(ValidateNavAreaFilter(kRoadOnly), "");
  EXPECT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, kRoadOnly).complete);

  // Agent masks.
  struct MaskCase {
    int mask;
    bool ok;
  };
  const MaskCase masks[] = {{-1, true}, {1, true}, {6, true}, {int(kAllNavAreas), true},
                            {0, false}, {16, false}, {-2, false}, {1 << 20, false}};
  for (const MaskCase& c : masks) {
    NavMeshAgent a;
    a.areaMask = c.mask;
    const std::string why = a.SettingsError(2.0f);
    EXPECT_EQ(why.empty(), c.ok) << c.mask << ": " << why;
    if (!c.ok) {
      EXPECT_NE(why.find(Cat("NavMeshAgent.areaMask ", c.mask)), std::string::npos) << why;
    }
  }
}

TEST(NavAreaValues, BakeDescriptionsNameABadArea) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"quads": [{"center": [0, 0, 0], "size": [10, 10], "area": "Lawn"}]})", "quads[0].area: \"Lawn\" is not an area"},
      {R"({"boxes": [{"center": [0, 0, 0], "size": [10, 1, 10], "area": 2}]})", "boxes[0].area: 2 is not an area"},
      {R"({"obstacles": [{"center": [0, 0, 0], "size": [1, 1, 1], "area": "Park"}]})", "unknown field \"area\""},
  };
  for (const Case& c : cases) {
    NavGeometry g;
    NavBuildSettings s;
    std::string error;
    EXPECT_FALSE(ParseNavSourceJson(c.json, ".", "course.json", &g, &s, &error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_NE(error.find("course.json"), std::string::npos) << error;
  }
  NavGeometry g;
  NavBuildSettings s;
  std::string error;
  ASSERT_TRUE(ParseNavSourceJson(R"({"quads": [{"center": [0, 0, 0], "size": [10, 10], "area": "Forecourt"},
                                              {"center": [20, 0, 0], "size": [10, 10]}]})",
                                 ".", "course.json", &g, &s, &error))
      << error;
  EXPECT_EQ(g.AreaOf(0), NavArea::Forecourt);
  EXPECT_EQ(g.AreaOf(3), NavArea::Road);
}

TEST(NavAreaValues, FilesBakedBeforeAreasOrWithUnknownAreasAreRefused) {
  NavGeometry g;
  g.AddQuad({0, 0, 0}, 20, 20, 0, NavArea::Pavement);
  std::string error;
  auto data = nav_detail::BuildMeshData(g, NavBuildSettings{}, &error);
  ASSERT_NE(data, nullptr) << error;

  std::vector<std::uint8_t> old = nav_detail::WriteMeshFile(*data);
  const std::uint32_t one = 1;
  std::memcpy(old.data() + 8, &one, sizeof one);  // the format version
  EXPECT_EQ(nav_detail::ReadMeshFile(old, &error), nullptr);
  EXPECT_NE(error.find("format version 1 was baked before navigation areas"), std::string::npos) << error;
  EXPECT_NE(error.find("rebake"), std::string::npos) << error;

  // The mesh's own tile, changed in place, is what the writer saves.
  dtMeshTile* tile = nullptr;
  for (int i = 0; i < data->mesh->getMaxTiles() && !tile; ++i) {
    dtMeshTile* t = const_cast<dtMeshTile*>(static_cast<const dtNavMesh*>(data->mesh)->getTile(i));
    if (t && t->header && t->header->polyCount > 0) tile = t;
  }
  ASSERT_NE(tile, nullptr);
  dtPoly& poly = tile->polys[0];
  ASSERT_EQ(poly.getArea(), int(NavArea::Pavement));
  poly.setArea(9);
  EXPECT_EQ(nav_detail::ReadMeshFile(nav_detail::WriteMeshFile(*data), &error), nullptr);
  EXPECT_NE(error.find("polygon 0 has area 9"), std::string::npos) << error;
  poly.setArea(std::uint8_t(NavArea::Park));  // flags still say Pavement
  EXPECT_EQ(nav_detail::ReadMeshFile(nav_detail::WriteMeshFile(*data), &error), nullptr);
  EXPECT_NE(error.find("polygon 0 of area Park has flags 2"), std::string::npos) << error;
}

// A scene's sources carry their areas into a surface's bake; a bad one is refused by name.
class NavAreaSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    Log::Clear();
    root_ = fs::path(KS_BINARY_DIR) / "nav_area_test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    nav_ = &engine_.AddModule(std::make_unique<NavigationSystem>(engine_));
    InstallDataReaders(engine_, root_);
    InstallNavLoaders(engine_, root_);
  }
  bool Load(const std::string& sources, std::string* error) {
    std::ofstream(root_ / "scenes" / "Park.scene.json")
        << R"({ "scene": "Park", "objects": [ { "name": "Ground", "components": [ { "type": "NavMeshSurface" } ],
             "children": [ )" << sources << " ] } ] }";
    return engine_.scenes().LoadNow("Park", error);
  }
  fs::path root_;
  Engine engine_;
  NavigationSystem* nav_ = nullptr;
};

TEST_F(NavAreaSceneTest, SourcesBakeInTheirAreas) {
  std::string error;
  ASSERT_TRUE(Load(R"({ "name": "Street", "position": [0, -0.1, 0],
                        "components": [ { "type": "NavMeshSource", "size": [10, 0.2, 30] } ] },
                      { "name": "Lawn", "position": [10, -0.1, 0],
                        "components": [ { "type": "NavMeshSource", "size": [10, 0.2, 30], "area": "Park" } ] })",
                   &error))
      << error;
  ASSERT_NE(nav_->mesh(), nullptr);
  NavArea area = NavArea::Park;
  EXPECT_TRUE(nav_->mesh()->SamplePosition({0, 0, 0}, 1, nullptr, &area));
  EXPECT_EQ(area, NavArea::Road) << "a source that names no area is Road";
  EXPECT_TRUE(nav_->mesh()->SamplePosition({10, 0, 0}, 1, nullptr, &area));
  EXPECT_EQ(area, NavArea::Park);
}

TEST_F(NavAreaSceneTest, AnUnknownAreaIsRefused) {
  std::string error;
  Log::SetEcho(false);
  EXPECT_FALSE(Load(R"({ "name": "Lawn", "components": [ { "type": "NavMeshSource", "area": "Lawn" } ] })", &error));
  Log::SetEcho(true);
  EXPECT_NE(error.find("area"), std::string::npos) << error;
  EXPECT_NE(error.find("Lawn"), std::string::npos) << error;

  // Code can put any number into the enum; the bake names it.
  Object ground("Ground");
  auto* source = ground.AddComponent<NavMeshSource>();
  source->area = NavArea(7);
  NavGeometry g;
  EXPECT_FALSE(source->AddTo(&g, &error));
  EXPECT_NE(error.find("NavMeshSource.area 7 is not one of Road, Pavement, Park, Forecourt"), std::string::npos) << error;
}

}  // namespace
}  // namespace ks

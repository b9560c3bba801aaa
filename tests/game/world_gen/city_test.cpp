// The city generator: the same city for a seed and another for another seed, descriptions
// checked key by key, buildings clear of the roads, and every marker of the level catalogue
// on a road with a way to its level's destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/data/scene_writer.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "scenes/generators/city_description.h"
#include "scenes/generators/city_nav.h"
#include "scenes/generators/city_plan.h"
#include "tests/game/world_gen/world_gen_fixture.h"

namespace ks::worldgen {
namespace {

using nlohmann::json;

TEST(CityGenerator, SameSeedSameCityOtherSeedOtherCity) {
  const json entry = Level0Entry("city");
  auto a = Generate(entry), b = Generate(entry);
  json other = entry;
  other["seed"] = entry["seed"].get<int>() + 1;
  auto c = Generate(other);
  ASSERT_TRUE(a && b && c);
  const std::string ta = WriteObjectJson(*a);
  EXPECT_EQ(ta, WriteObjectJson(*b));
  EXPECT_NE(ta, WriteObjectJson(*c));
  // Another seed moves the buildings and the markers, not the road grid.
  EXPECT_EQ(RoadAreas(*a).size(), RoadAreas(*c).size());
}

TEST(CityGenerator, RefusesBadDescriptionsNamingTheKey) {
  struct Case {
    json change;
    const char* key;
  };
  const Case cases[] = {
      {{{"roadWidth", 12}}, "roadWidth"},            // too narrow for a 12 m bus to turn
      {{{"blocks", json::array({2, 5})}}, "blocks"},  // too few places for the markers
      {{{"blocks", json::array({6})}}, "blocks"},
      {{{"blockSize", json::array({60, "wide"})}}, "blockSize"},
      {{{"buildingHeight", json::array({42, 9})}}, "buildingHeight"},
      {{{"pavementWidth", 20}}, "pavementWidth"},
      {{{"parks", 11}}, "parks"},
      {{{"fuelStations", 0}}, "fuelStations"},
      {{{"workshops", 6}, {"fuelStations", 6}}, "fuelStations"},
      {{{"traffic", 2.5}}, "traffic"},
      {{{"seed", "seven"}}, "seed"},
      {{{"bloks", json::array({6, 5})}}, "bloks"},
  };
  for (const Case& c : cases) {
    json params = CityVariant(c.change);
    params.erase("name");
    params.erase("generate");
    gen::CityDescription d;
    std::string error;
    EXPECT_FALSE(gen::ReadCityDescription(params, d, error)) << c.change.dump();
    EXPECT_NE(error.find(c.key), std::string::npos) << c.change.dump() << ": " << error;
  }
}

TEST(CityGenerator, BuildingsAndTreesStayOffTheRoads) {
  for (const json& entry : Cities()) {
    SCOPED_TRACE(entry.dump());
    auto city = Generate(entry);
    ASSERT_TRUE(city);
    const std::vector<Area> roads = RoadAreas(*city);
    std::vector<const Object*> solid = Tagged(*city, "Building");
    ASSERT_GT(solid.size(), 50u);
    for (const Object* t : city->Find("Blocks/Trees")->Children()) solid.push_back(t);
    for (const Object* o : solid) {
      const auto* box = o->GetComponent<BoxCollider>();
      ASSERT_NE(box, nullptr) << o->Path();
      const Area f = FootprintOf(*o, box->center(), box->size());
      for (const Area& r : roads) EXPECT_FALSE(f.Overlaps(r)) << o->Path() << " overlaps a road";
    }
  }
}

// Checks one city's markers against the level catalogue.
void CheckMarkers(const Object& city) {
  const std::vector<Area> roads = RoadAreas(city);
  const Object* positions = city.Find("Positions");
  ASSERT_NE(positions, nullptr);
  std::set<std::string> names;
  for (const Object* m : positions->Children()) {
    EXPECT_TRUE(names.insert(m->name()).second) << "two markers named " << m->name();
    EXPECT_FLOAT_EQ(m->position().y, 0) << m->name();
    // The whole bus (2.5 x 12 m) stands on the road at a start; a destination's zone lies
    // on it too.
    const Object* zone = m->Find("Zone");
    const Area a = zone ? FootprintOf(*zone, zone->GetComponent<BoxCollider>()->center(), zone->GetComponent<BoxCollider>()->size())
                        : FootprintOf(*m, Vec3(0), Vec3(2.5f, 1, 12));
    for (Vec2 corner : {Vec2(a.x0, a.z0), Vec2(a.x1, a.z0), Vec2(a.x0, a.z1), Vec2(a.x1, a.z1)})
      EXPECT_TRUE(OnRoad(roads, corner)) << m->name() << " reaches off the road at " << corner.x << ", " << corner.y;
    if (zone) {
      const auto* box = zone->GetComponent<BoxCollider>();
      EXPECT_TRUE(box->isTrigger()) << m->name();
      EXPECT_GE(box->size().z, 14.0f) << "a 12 m bus fits the zone of " << m->name();
    }
  }
  for (auto [stage, level] : gen::CatalogueLevels()) {
    EXPECT_NE(positions->Find(gen::MarkerName(stage, level, false)), nullptr) << stage << "/" << level;
    const Object* dest = positions->Find(gen::MarkerName(stage, level, true));
    ASSERT_NE(dest, nullptr) << stage << "/" << level;
    EXPECT_NE(dest->Find("Zone"), nullptr);
  }
  EXPECT_NE(positions->Find("StartParking"), nullptr);

  // No start lies on a traffic lane: the bus would be put down on a passing car.
  std::vector<std::pair<Vec2, Vec2>> lanes;
  for (const Object* route : city.Find("Traffic")->Children()) {
    const std::size_t n = route->childCount();
    for (std::size_t k = 0; k < n; ++k)
      lanes.emplace_back(Flat(route->GetChild(k)->position()), Flat(route->GetChild((k + 1) % n)->position()));
  }
  for (auto [stage, level] : gen::CatalogueLevels()) {
    const Object* start = positions->Find(gen::MarkerName(stage, level, false));
    const Vec2 p = Flat(start->position());
    for (auto [a, b] : lanes) {
      const Vec2 ab = b - a;
      const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
      EXPECT_GT(glm::distance(p, a + ab * t), 3.0f) << start->name() << " is on a traffic lane";
    }
  }
}

TEST(CityGenerator, EveryMarkerOfTheCatalogueIsOnARoadAndReachable) {
  for (const json& entry : Cities()) {
    SCOPED_TRACE(entry.dump());
    auto city = Generate(entry);
    ASSERT_TRUE(city);
    CheckMarkers(*city);

    NavGeometry geometry;
    std::string error;
    ASSERT_TRUE(gen::CollectNavGeometry(*city, geometry, error)) << error;
    auto mesh = NavMesh::Build(geometry, gen::CityNavSettings(), &error);
    ASSERT_NE(mesh, nullptr) << error;
    const Object* positions = city->Find("Positions");
    for (auto [stage, level] : gen::CatalogueLevels()) {
      const Object* from = positions->Find(gen::MarkerName(stage, level, false));
      const Object* to = positions->Find(gen::MarkerName(stage, level, true));
      ASSERT_TRUE(from && to);
      const NavMesh::Path path = mesh->CalculatePath(from->position(), to->position());
      EXPECT_TRUE(path.found && path.complete) << from->name() << " -> " << to->name();
    }
    // Every site's service zone and every garage can be driven to from the driving lesson.
    const Vec3 lesson = positions->Find("S0L0Start")->position();
    for (const char* group : {"PumpsAndWorkshops", "Garages"})
      for (const Object* site : city->Find(group)->Children()) {
        const Object* trigger = FindDeep(*site, "Trigger");
        ASSERT_NE(trigger, nullptr) << site->Path();
        Vec3 ground = trigger->position();
        ground.y = 0;
        const NavMesh::Path path = mesh->CalculatePath(lesson, ground);
        EXPECT_TRUE(path.found && path.complete) << site->Path();
      }
  }
}

TEST(CityGenerator, LessonsStartWhereTheyTeach) {
  auto city = Generate(Level0Entry("city"));
  auto lesson = Generate(Level0Entry("city_lesson"));
  ASSERT_TRUE(city && lesson);
  const Object* positions = city->Find("Positions");
  const Object* start = positions->Find("S0L0Start");
  const Object* park = positions->Find("StartParking");
  const Object* practice = lesson->Find("PracticeZone");
  ASSERT_TRUE(start && park && practice);
  // Backing up from the start reaches the practice zone; driving on reaches the parking spot,
  // all in the start's lane.
  const Vec3 ahead = start->forward();
  const float back = glm::dot(practice->position() - start->position(), ahead);
  const float on = glm::dot(park->position() - start->position(), ahead);
  EXPECT_LT(back, -6.0f);  // behind the bus's rear end
  EXPECT_GT(back, -20.0f);
  EXPECT_GT(on, 12.0f);
  EXPECT_NEAR(glm::length(glm::cross(practice->position() - start->position(), ahead)), 0, 0.01f);
  EXPECT_NEAR(glm::length(glm::cross(park->position() - start->position(), ahead)), 0, 0.01f);
  EXPECT_TRUE(practice->GetComponent<BoxCollider>()->isTrigger());

  // The refuelling lesson (stage 0 level 3) and the repair lesson (level 7) start within a
  // segment of a site of their kind.
  const std::pair<const char*, const char*> lessons[] = {{"S0L3Start", "FuelStation"}, {"S0L7Start", "Workshop"}};
  for (auto [marker, kind] : lessons) {
    float nearest = 1e9f;
    for (const Object* site : city->Find("PumpsAndWorkshops")->Children())
      if (site->name().rfind(kind, 0) == 0) nearest = std::min(nearest, glm::distance(site->position(), positions->Find(marker)->position()));
    EXPECT_LT(nearest, 90.0f) << marker;
  }
}

TEST(CityGenerator, SceneContractObjects) {
  auto city = Generate(Level0Entry("city"));
  ASSERT_TRUE(city);
  const Object* terrain = city->Find("Terrain");
  ASSERT_NE(terrain, nullptr);
  EXPECT_TRUE(terrain->CompareTag("Terrain"));
  const auto* ground = terrain->GetComponent<BoxCollider>();
  ASSERT_NE(ground, nullptr);
  EXPECT_FLOAT_EQ(terrain->position().y + ground->center().y + ground->size().y / 2, 0);  // its top is y = 0
  ASSERT_NE(city->Find("EnvironmentBase"), nullptr);
  EXPECT_FLOAT_EQ(city->Find("EnvironmentBase")->position().y, 0);
  // The night lights start off; the director switches them.
  ASSERT_NE(city->Find("Lights"), nullptr);
  EXPECT_FALSE(city->Find("Lights")->activeSelf());
  EXPECT_GT(city->Find("Lights")->childCount(), 20u);
  EXPECT_EQ(Tagged(*city, "EnvBoundary").size(), 4u);
  // Sites: the zone a fuel or workshop component goes on is a child of the object it
  // shows and hides, and a garage's door is a child of its zone.
  int fuel = 0, shops = 0;
  for (const Object* site : city->Find("PumpsAndWorkshops")->Children()) {
    const bool isFuel = site->name().rfind("FuelStation", 0) == 0;
    (isFuel ? fuel : shops)++;
    const Object* trigger = site->Find(isFuel ? "Pumps/Trigger" : "Service/Trigger");
    ASSERT_NE(trigger, nullptr) << site->Path();
    EXPECT_TRUE(trigger->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_NE(site->Find("MapMarker"), nullptr);
  }
  EXPECT_EQ(fuel, 2);
  EXPECT_EQ(shops, 2);
  ASSERT_EQ(city->Find("Garages")->childCount(), 1u);
  EXPECT_NE(city->Find("Garages")->GetChild(0)->Find("Trigger/Door"), nullptr);
  // Traffic: a kinematic body with a front trigger and a rear tagged "CarBack".
  const Object* traffic = city->Find("Traffic");
  const Object* car = traffic->Find("Car0");
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(car->Find("Back")->CompareTag("CarBack"));
  EXPECT_TRUE(car->Find("Front")->GetComponent<BoxCollider>()->isTrigger());
  EXPECT_NE(car->GetComponent("PathTween"), nullptr);
  EXPECT_NE(city->Find("Pedestrians/Walker0")->GetComponent("NavMeshAgent"), nullptr);
  EXPECT_FALSE(city->Find("toRoad")->activeSelf());
}

TEST(CityGenerator, ShippedNavMeshIsTheBakeOfTheSceneCity) {
  auto city = Generate(Level0Entry("city"));
  ASSERT_TRUE(city);
  NavGeometry geometry;
  std::string error;
  ASSERT_TRUE(gen::CollectNavGeometry(*city, geometry, error)) << error;
  auto fresh = NavMesh::Build(geometry, gen::CityNavSettings(), &error);
  ASSERT_NE(fresh, nullptr) << error;
  auto shipped = NavMesh::Load(std::filesystem::path(KS_SOURCE_DIR) / "assets" / "nav" / "Level0.navmesh", &error);
  ASSERT_NE(shipped, nullptr) << error;
  EXPECT_TRUE(fresh->Serialize() == shipped->Serialize())
      << "assets/nav/Level0.navmesh is not the bake of Level0's city: run ks_bake_level0";
  EXPECT_LT(shipped->Serialize().size(), 1024u * 1024u);
}

TEST(Level0File, LessonAreaDescribesTheSameCity) {
  json city = Level0Entry("city"), lesson = Level0Entry("city_lesson");
  for (const char* key : {"name", "generate", "active"}) {
    city.erase(key);
    lesson.erase(key);
  }
  EXPECT_EQ(city, lesson) << "the \"city_lesson\" entry of Level0 must carry the \"city\" entry's description";
}

}  // namespace
}  // namespace ks::worldgen

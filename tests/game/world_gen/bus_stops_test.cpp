// The passenger trips' bus stops of the generated city, built with the game's stop prefabs:
// one hidden stop object per stop of every passenger level, its bay in the lane at the kerb of
// a straight stretch of road, clear of the crossings and of whatever else stands on or beside
// the road, and a drive by road from the level's start through its stops in turn, each
// pick-up leading to its drop and a drop to the pick-up it hands on to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "game/game.h"
#include "game/world/pick_up_pessangers.h"
#include "scenes/generators/city_nav.h"
#include "scenes/generators/city_plan.h"
#include "tests/game/world_gen/world_gen_fixture.h"

namespace ks::worldgen {
namespace {

using nlohmann::json;

// With an engine that has the game installed, the generator finds the stop prefabs in the
// asset store and the stop objects hold their copies.
class BusStops : public ::testing::Test {
protected:
  void SetUp() override {
    Log::Clear();
    engine_ = std::make_unique<Engine>();
    InstallEngine(*engine_, KS_SOURCE_DIR, /*headless=*/true);
    KerbsideGame().install(*engine_);
  }
  void TearDown() override { engine_.reset(); }

  std::unique_ptr<Engine> engine_;
};

// A trip's stops in driving order: pick-up, drop, then the next pair.
struct TripStops {
  gen::PassengerTrip trip;
  std::vector<std::string> names;
};
std::vector<TripStops> ExpectedTrips() {
  std::vector<TripStops> out;
  for (const gen::PassengerTrip& t : gen::PassengerTrips()) {
    TripStops ts{t, {}};
    for (int pair = 0; pair < t.pickups; ++pair) {
      ts.names.push_back(gen::StopName(t.stage, t.level, true, pair));
      ts.names.push_back(gen::StopName(t.stage, t.level, false, pair));
    }
    out.push_back(ts);
  }
  return out;
}

std::vector<Area> Named(const Object& parent, const std::string& prefix) {
  std::vector<Area> out;
  for (const Object* o : parent.Children())
    if (o->name().rfind(prefix, 0) == 0) out.push_back(FootprintOf(*o, Vec3(0), Vec3(1)));
  return out;
}

Area BoxArea(const Object& o) {
  const auto* box = o.GetComponent<BoxCollider>();
  EXPECT_NE(box, nullptr) << o.Path();
  return box ? FootprintOf(o, box->center(), box->size()) : Area{0, 0, 0, 0};
}

// The ground a stop takes: its trigger's and every part's place.
Area Ground(const Object& stop, const Area& bay) {
  Area a = bay;
  std::vector<const Object*> todo{&stop};
  while (!todo.empty()) {
    const Object* o = todo.back();
    todo.pop_back();
    const Vec2 p = Flat(o->position());
    a = {std::min(a.x0, p.x), std::min(a.z0, p.y), std::max(a.x1, p.x), std::max(a.z1, p.y)};
    for (const Object* c : o->Children()) todo.push_back(c);
  }
  return a;
}

// The level a stop or marker belongs to: "S1L0" of "S1L0Pick2" or "S1L0Final".
std::string LevelOf(const std::string& name) {
  if (name == "StartParking") return "S0L0";
  for (const char* part : {"Pick", "Drop", "Start", "Final"})
    if (std::size_t at = name.find(part); at != std::string::npos) return name.substr(0, at);
  return name;
}

// The cities of the other tests, where every stop keeps clear of every level's markers, and
// a crowded one (the fewest and smallest blocks), where a stop may stand on another level's.
struct StopCity {
  json entry;
  bool clearOfEveryLevel;
  float dropNear;  // m from the last drop to the level's destination, at most
};
std::vector<StopCity> StopCities() {
  std::vector<StopCity> out;
  for (const json& e : Cities()) out.push_back({e, true, 120});
  out.push_back({CityVariant({{"blocks", json::array({3, 3})}, {"blockSize", json::array({48, 48})}, {"parks", 1}, {"fuelStations", 1},
                              {"workshops", 1}, {"garages", 0}, {"traffic", 2}}),
                 false, 160});
  return out;
}

TEST_F(BusStops, EachStopIsABayAtTheKerbOfAStraightStretchClearOfTheRest) {
  for (const auto& [entry, clearOfEveryLevel, dropNear] : StopCities()) {
    SCOPED_TRACE(entry.dump());
    auto city = Generate(entry);
    ASSERT_TRUE(city);
    const Object* stops = city->Find("Stops");
    ASSERT_NE(stops, nullptr);
    std::vector<std::string> names, expected;
    for (const Object* s : stops->Children()) names.push_back(s->name());
    for (const TripStops& t : ExpectedTrips()) expected.insert(expected.end(), t.names.begin(), t.names.end());
    ASSERT_EQ(names, expected);

    const Object& roads = *city->Find("Roads");
    const std::vector<Area> stretches = Named(roads, "Road"), crossings = Named(roads, "Crossing");
    const std::vector<Area> zebras = Named(*city->Find("Markings"), "Zebra");
    std::vector<Area> blocks;
    for (const Object* b : city->Find("Blocks")->Children())
      if (b->GetComponent<BoxCollider>()) blocks.push_back(BoxArea(*b));
    // What a stop must keep clear of: every level's start (the bus standing there) and
    // destination zone, the sites' zones and yards, the garage, the lesson's guide arrow.
    std::vector<std::pair<std::string, Area>> taken, markers;
    for (const Object* m : city->Find("Positions")->Children()) {
      const Object* zone = m->Find("Zone");
      markers.emplace_back(m->name(), zone ? BoxArea(*zone) : FootprintOf(*m, Vec3(0), Vec3(2.5f, 1, 12)));
    }
    for (const char* group : {"PumpsAndWorkshops", "Garages"})
      for (const Object* site : city->Find(group)->Children()) {
        taken.emplace_back(site->name(), BoxArea(*FindDeep(*site, "Trigger")));
        if (const Object* yard = site->Find("Forecourt")) taken.emplace_back(site->name() + " yard", FootprintOf(*yard, Vec3(0), Vec3(1)));
      }
    taken.emplace_back("toRoad", FootprintOf(*city->Find("toRoad/Shaft"), Vec3(0), Vec3(1)));

    std::vector<Area> grounds;
    for (const Object* s : stops->Children()) {
      SCOPED_TRACE(s->name());
      EXPECT_FALSE(s->activeSelf()) << "a stop shows only when its level or the stop before reveals it";
      EXPECT_FLOAT_EQ(s->position().y, 0);
      ASSERT_EQ(s->childCount(), 1u);
      const Object& trigger = *s->GetChild(0);
      const auto* stop = trigger.GetComponent<PickUpPessangers>();
      ASSERT_NE(stop, nullptr);
      EXPECT_EQ(trigger.name(), stop->PassangerPick ? "BusStop" : "BusStopDrop");
      EXPECT_EQ(stop->PassangerPick, s->name().find("Pick") != std::string::npos);
      ASSERT_TRUE(trigger.GetComponent<BoxCollider>()->isTrigger());
      const Area bay = BoxArea(trigger);

      // The bay lies on one stretch of road, wholly, and in no crossing or zebra.
      const Area* stretch = nullptr;
      for (const Area& r : stretches)
        if (r.Contains({bay.x0, bay.z0}) && r.Contains({bay.x1, bay.z1})) stretch = &r;
      ASSERT_NE(stretch, nullptr) << "the bay is not on a single stretch of road";
      for (const Area& c : crossings) EXPECT_FALSE(bay.Overlaps(c)) << "the bay reaches into a crossing";
      for (const Area& z : zebras) EXPECT_FALSE(bay.Overlaps(z)) << "the bay covers a zebra crossing";
      // Its outer edge is the kerb on the right of the lane's way, with the pavement beyond;
      // its inner edge stays in that half of the road.
      const Vec2 right = Flat(s->right()), centre = Flat(trigger.position());
      const float half = trigger.GetComponent<BoxCollider>()->size().x / 2;
      const Vec2 kerb = centre + right * half, inner = centre - right * half;
      const Vec2 middle{(stretch->x0 + stretch->x1) / 2, (stretch->z0 + stretch->z1) / 2};
      const float roadHalf = std::abs(right.x) > 0.5f ? (stretch->x1 - stretch->x0) / 2 : (stretch->z1 - stretch->z0) / 2;
      EXPECT_NEAR(glm::dot(kerb - middle, right), roadHalf, 0.01f) << "the bay's outer edge is not the kerb";
      EXPECT_GE(glm::dot(inner - middle, right), 0) << "the bay reaches over the middle of the road";
      bool pavement = false;
      for (const Area& b : blocks) pavement = pavement || b.Contains(kerb + right * 1.0f, 0);
      EXPECT_TRUE(pavement) << "no pavement beside the bay for the shelter and the passengers";

      const Area ground = Ground(*s, bay);
      for (const auto& [what, area] : taken) EXPECT_FALSE(ground.Overlaps(area)) << "the stop overlaps " << what;
      for (const auto& [what, area] : markers) {
        const bool shownTogether = clearOfEveryLevel || LevelOf(what) == LevelOf(s->name());
        EXPECT_FALSE(shownTogether && ground.Overlaps(area)) << "the stop overlaps " << what;
      }
      // Lamp posts may stand beside the bay, but never on the road or in the stop's sign.
      const Object* sign = FindDeep(*s, "SignPole");
      ASSERT_NE(sign, nullptr);
      for (const Object* lamp : city->Find("StreetLamps")->Children()) {
        const Area post = BoxArea(*lamp);
        EXPECT_FALSE(post.Overlaps(bay)) << lamp->name() << " stands in the bay";
        EXPECT_GT(glm::distance(Flat(lamp->position()), Flat(sign->position())), 0.5f) << lamp->name() << " stands in the sign";
      }
      grounds.push_back(ground);
    }
    for (std::size_t a = 0; a < grounds.size(); ++a)
      for (std::size_t b = a + 1; b < grounds.size(); ++b)
        EXPECT_FALSE(grounds[a].Overlaps(grounds[b])) << names[a] << " overlaps " << names[b];
  }
}

TEST_F(BusStops, EveryTripDrivesByRoadFromItsStartThroughItsStopsToTheLastDrop) {
  const NavAreaFilter roads = NavAreaFilter::Only(NavAreaBit(NavArea::Road));
  for (const auto& [entry, clearOfEveryLevel, dropNear] : StopCities()) {
    SCOPED_TRACE(entry.dump());
    auto city = Generate(entry);
    ASSERT_TRUE(city);
    NavGeometry geometry;
    std::string error;
    ASSERT_TRUE(gen::CollectNavGeometry(*city, geometry, error)) << error;
    auto mesh = NavMesh::Build(geometry, gen::CityNavSettings(), &error);
    ASSERT_NE(mesh, nullptr) << error;
    const Object* positions = city->Find("Positions");
    const Object* stops = city->Find("Stops");
    for (const TripStops& t : ExpectedTrips()) {
      SCOPED_TRACE(testing::Message() << "stage " << t.trip.stage << " level " << t.trip.level);
      std::vector<const Object*> chain;
      for (const std::string& n : t.names) chain.push_back(stops->Find(n));
      ASSERT_TRUE(std::all_of(chain.begin(), chain.end(), [](const Object* o) { return o != nullptr; }));
      // Each pick-up reveals its drop; a drop hands on to the next pick-up, the last to none.
      for (std::size_t k = 0; k < chain.size(); ++k) {
        const auto* stop = chain[k]->GetChild(0)->GetComponent<PickUpPessangers>();
        ASSERT_NE(stop, nullptr) << chain[k]->name();
        const Object* next = k + 1 < chain.size() ? chain[k + 1] : nullptr;
        if (stop->PassangerPick) {
          EXPECT_EQ(stop->NextDestination.get(), next) << chain[k]->name();
          EXPECT_EQ(stop->NextPickupLocation.get(), nullptr) << chain[k]->name();
        } else {
          EXPECT_EQ(stop->NextPickupLocation.get(), next) << chain[k]->name();
        }
      }
      const Object* start = positions->Find(gen::MarkerName(t.trip.stage, t.trip.level, false));
      const Object* dest = positions->Find(gen::MarkerName(t.trip.stage, t.trip.level, true));
      ASSERT_TRUE(start && dest);
      Vec3 from = start->position();
      for (const Object* s : chain) {
        const NavMesh::Path path = mesh->CalculatePath(from, s->position(), roads);
        EXPECT_TRUE(path.found && path.complete) << "no way by road to " << s->name();
        // The first pick-up is a drive ahead, not where the bus is put down.
        if (s == chain.front()) {
          EXPECT_GT(path.Length(), 20.0f) << s->name();
        }
        from = s->position();
      }
      // The level ends at the last drop: it lies near the level's destination.
      EXPECT_LT(glm::distance(Flat(chain.back()->position()), Flat(dest->position())), dropNear) << chain.back()->name();
    }
  }
}

}  // namespace
}  // namespace ks::worldgen
